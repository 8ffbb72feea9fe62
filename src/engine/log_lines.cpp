/*
 * Builds the text lines that the setup's log and the uninstaller's log share. Each function only
 * returns strings and writes nothing itself.
 */
#include "engine/log_lines.h"

#include "catalogue/identity.h"
#include "catalogue/log_texts.h"
#include "common/utils.h"
#include "platform/platform.h"

namespace {

ustring UtcStamp() {
  const TSystemTime t = Os().GetUtcTime();
  // Every field after the year is padded to two digits, so month 3 prints as "03" and stamps keep
  // a fixed width.
  return DecOfInt(t.wYear) + u"-" + DecOfIntPadded(t.wMonth, 2) + u"-" + DecOfIntPadded(t.wDay, 2) + u" " + DecOfIntPadded(t.wHour, 2) +
         u":" + DecOfIntPadded(t.wMinute, 2) + u":" + DecOfIntPadded(t.wSecond, 2) + u" UTC";
}

}  // namespace

ustring LogTitleLine(const ustring& program) {
  return u"==== " + ustring(cProductName) + u" " + program + u", " + UtcStamp() + u" ====";
}

std::vector<ustring> IgnoredOptionLines(const std::vector<ustring>& ignored, TSuLang lang) {
  std::vector<ustring> lines;
  for (const ustring& option : ignored) lines.push_back(cTxLgIgnored[lang] + option);
  return lines;
}

ustring ReasonLine(const ustring& why, TSuLang lang) { return cTxLgReason[lang] + why; }

ustring WindowsErrorText(std::uint32_t err) { return u"Windows error " + DecOfInt(static_cast<std::int32_t>(err)); }

// The HRESULT is cast to unsigned so that a negative value such as -2147024891 prints as 80070005,
// with all eight hex digits.
ustring HResultText(std::int32_t code) { return u"HRESULT 0x" + HexOf(static_cast<std::uint32_t>(code), 8); }
