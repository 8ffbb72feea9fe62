/*
 * Builds the uninstaller's log: where it goes, the lines of one run, and an amendment for when the
 * planned outcome did not happen. UninstallLogLines writes the header, the command line, the
 * ignored options, the folder, and the removed, kept, left and at-restart items. It then writes
 * the copy's pending removal, and finally the exit code with its reason. UninstallLogAmendment
 * writes only the left and at-restart items added after an earlier report. The caller must
 * therefore pass that report as it stood when the planned lines were written.
 */
#include "uninstall/uninst_log.h"

#include "catalogue/exit_codes.h"
#include "catalogue/identity.h"
#include "catalogue/log_texts.h"
#include "catalogue/uninstall_texts.h"
#include "catalogue/vers_info.h"
#include "catalogue/version.h"
#include "common/utils.h"
#include "engine/guarded_log.h"
#include "engine/log_lines.h"

ustring UninstallLogPath(const TUnParams& params) {
  // A given /R file wins even for an interactive run.
  if (params.upLogGiv) return params.upLogFil;
  if (!params.upSilent) return u"";
  const ustring temp = LogTempFolder();
  // An empty temporary folder yields an empty path, meaning no log rather than a bare file name.
  return temp.empty() ? temp : temp + cUninstallLogName;
}

ustring UninstallExitReason(std::uint32_t exitCode, TSuLang lang) {
  switch (exitCode) {
    case cExitSuccess: return cTxUnDone[lang];
    case cExitRebootRequired: return cTxUnReboot[lang];
    case cExitUserExit: return cTxLgUnCancelled[lang];
    case cExitUnknownProduct: return cTxUnNotHere[lang];
    case cExitAlreadyRunning: return cTxUnBusy[lang];
    // Every exit code not listed, such as the install failure, gets the text about items left
    // behind.
    default: return cTxLgUnLeft[lang];
  }
}

namespace {

void AddLeftAndAtRestart(const TUnReport& report, std::size_t leftFrom, std::size_t atRestartFrom,
                         std::vector<ustring>& lines) {
  // Starting at leftFrom skips items already logged: if the earlier report had two left and this
  // one has three, only the third is written.
  for (std::size_t i = leftFrom; i < report.urLeft.size(); ++i) {
    // urLeftWhy may be shorter than urLeft; a missing reason means no parenthesis.
    const ustring why = i < report.urLeftWhy.size() ? report.urLeftWhy[i] : ustring();
    lines.push_back(u"Left: " + report.urLeft[i] + (why.empty() ? ustring() : u" (" + why + u")"));
  }
  for (std::size_t i = atRestartFrom; i < report.urAtRestart.size(); ++i)
    lines.push_back(u"Deleted at the next restart: " + report.urAtRestart[i]);
}

void AddEnd(std::uint32_t exitCode, TSuLang lang, std::vector<ustring>& lines) {
  lines.push_back(u"Exit code: " + DecOfInt(static_cast<std::int32_t>(exitCode)));
  lines.push_back(ReasonLine(UninstallExitReason(exitCode, lang), lang));
  lines.push_back(u"");
}

}  // namespace

ustring UninstallerVersionLine(const ustring& own) {
  return u"Uninstaller version: " + ComposeTitleLine() + SetupVersionText(own);
}

std::vector<ustring> UninstallLogAmendment(const TUnParams& params, const TUnReport& before, const TUnReport& after,
                                           std::uint32_t exitCode) {
  std::vector<ustring> lines{u"Not as planned above:"};
  // This assumes that after only appended to before's lists, so before's sizes mark the first new
  // item.
  AddLeftAndAtRestart(after, before.urLeft.size(), before.urAtRestart.size(), lines);
  AddEnd(exitCode, params.upLangua, lines);
  return lines;
}

std::vector<ustring> UninstallLogLines(const TUnLogRun& run, const TUnParams& params, const TUnReport& report,
                                       std::uint32_t exitCode) {
  const TSuLang lang = params.upLangua;
  std::vector<ustring> lines{LogTitleLine(u"uninstallation"), run.ulVersion, u"Command line: " + run.ulCommandLine};
  for (const ustring& line : IgnoredOptionLines(params.upIgnored, lang)) lines.push_back(line);
  if (!run.ulFolder.empty()) lines.push_back(u"Installation folder: " + run.ulFolder);
  for (const ustring& item : report.urRemoved) lines.push_back(u"Removed: " + item);
  for (const ustring& item : report.urKept) lines.push_back(u"Kept (not only the product's): " + item);
  AddLeftAndAtRestart(report, 0, 0, lines);
  if (run.ulCopyStarted)
    lines.push_back(u"Removed by the uninstaller's copy once this run has ended: " + run.ulOwn + u", then the folder " +
                    run.ulFolder + u" when it is empty");
  AddEnd(exitCode, lang, lines);
  return lines;
}
