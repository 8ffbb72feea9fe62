/*
 * Gives the setup a guarded log and builds the two blocks of lines for each run. LogHeader is
 * written first and LogFooter last, and the caller hands each block to Append.
 */
#include "app/setup_log.h"

#include <string>

#include "app/setup_exit.h"
#include "catalogue/identity.h"
#include "catalogue/vers_info.h"
#include "catalogue/version.h"
#include "common/utils.h"
#include "engine/log_lines.h"
#include "platform/platform.h"

TSetupLog::TSetupLog(ustring path) : log_(std::move(path), cSetupLogStem) {}

ustring TSetupLog::DefaultPath() {
  const ustring temp = LogTempFolder();
  // An unknown temporary folder gives an empty path, and a log with an empty path writes nothing.
  return temp.empty() ? temp : temp + cSetupLogName;
}

// log_ is mutable, so this const Append can still change where the lines end up.
bool TSetupLog::Append(const std::vector<ustring>& lines) const { return log_.Append(lines); }

std::vector<ustring> LogHeader(const ustring& commandLine, int startupCode, const std::vector<ustring>& ignored,
                               TSuLang lang) {
  std::vector<ustring> lines{
      LogTitleLine(u"setup"), u"Setup version: " + ComposeTitleLine() + SetupVersionText(Os().GetOwnModulePath()),
      u"Command line: " + commandLine,
      u"Start-up code: " + (startupCode == cStartupNotRun ? ustring(u"not run") : DecOfInt(startupCode))};
  for (const ustring& line : IgnoredOptionLines(ignored, lang)) lines.push_back(line);
  return lines;
}

std::vector<ustring> LogFooter(std::uint8_t statusCode, std::uint32_t exitCode, TSuLang lang,
                               const std::vector<ustring>& details) {
  std::vector<ustring> lines{u"Status code: " + DecOfInt(statusCode),
                             u"Exit code: " + DecOfInt(static_cast<std::int32_t>(exitCode)),
                             ReasonLine(ExitReason(exitCode, statusCode, lang), lang)};
  lines.insert(lines.end(), details.begin(), details.end());
  // The empty line keeps runs apart when they are appended to the same file.
  lines.push_back(u"");
  return lines;
}
