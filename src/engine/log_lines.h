// Lines the setup's log and the uninstaller's share: the title of a run, the
// options that had no effect, and the reason of the exit code.
#pragma once
#include <cstdint>
#include <vector>

#include "common/types.h"

// "==== Corvalin <program>, <date and time, UTC> ====".
ustring LogTitleLine(const ustring& program);
// One line per option of the command line that had no effect, in the run's language.
std::vector<ustring> IgnoredOptionLines(const std::vector<ustring>& ignored, TSuLang lang);
// "Reason: <why>" in the run's language.
ustring ReasonLine(const ustring& why, TSuLang lang);
// How the log names a system error: "Windows error 32", "HRESULT 0x80070005".
ustring WindowsErrorText(std::uint32_t err);
ustring HResultText(std::int32_t code);
