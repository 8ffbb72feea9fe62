#include "app/setup_exit.h"

#include "catalogue/joined_texts.h"
#include "catalogue/log_texts.h"
#include "catalogue/setup_msgs.h"
#include "catalogue/texts.h"
#include "common/task_msg.h"
#include "engine/startup.h"

std::uint32_t ExitCodeOfStartup(std::uint8_t code) {
  switch (code) {
    case cStartOk: return cExitSuccess;
    case cStartWrongBitness: return cExitPlatformUnsupported;
    case cStartDamaged: return cExitPackageInvalid;
    case cStartNoAdmin: return cExitAccessDenied;
    case cStartUninstallFirst: return cExitProductVersion;
    default: return cExitInstallFailure;  // 5 and 6: the system folders can't be determined
  }
}

std::uint32_t ExitCodeOfTaskResult(std::uint8_t code) {
  switch (code) {
    case cStaSettingsOk:
    case cStaInstallOk: return cExitSuccess;
    case cStaFreeSpace: return cExitDiskFull;
    default: return cExitInstallFailure;
  }
}

std::uint32_t ExitCodeOfInstallation(std::uint8_t code, bool restartNeeded) {
  const std::uint32_t exitCode = ExitCodeOfTaskResult(code);
  return exitCode == cExitSuccess && restartNeeded ? cExitRebootRequired : exitCode;
}

namespace {

// A failure's own message: a start-up failure's note, a check's refusal, a
// failed step or a failed installation's end; the other progress codes say
// nothing of a failure.
ustring FailureReason(std::uint8_t statusCode, TSuLang lang) {
  switch (statusCode) {
    case cStartNoSystemDir: return cTxWcNoSysPath[lang];
    case cStartNoProgramsDir: return cTxWcNoProgFolder[lang];
    default: break;
  }
  // A step that failed: its label and the word the Finish page puts after it.
  if (statusCode >= cStaFiles && statusCode <= cStaShortcuts) return SetupMsgText(statusCode, lang) + StepResults[2][lang];
  const bool refusal = statusCode >= cFirstMsgCode && statusCode < cStaSettingsOk;
  if (refusal || statusCode == cStaInstallFailed || statusCode == cStaUnexpected) return SetupMsgText(statusCode, lang);
  return cTxLgUnexpected[lang];
}

}  // namespace

ustring ExitReason(std::uint32_t exitCode, std::uint8_t statusCode, TSuLang lang) {
  switch (exitCode) {
    case cExitSuccess: return SetupMsgText(cStaInstallOk, lang);
    case cExitRebootRequired: return cTxLgRestart[lang];
    case cExitAccessDenied: return cTxWcNoPrivileges[lang];
    case cExitDiskFull: return SetupMsgText(cStaFreeSpace, lang);
    case cExitUserExit: return cTxLgCancelled[lang];
    case cExitAlreadyRunning: return cTxAlreadyRunning[lang];
    case cExitPackageInvalid: return cTxWcDamaged[lang];
    case cExitPlatformUnsupported: return WrongPlatformNote(lang);
    case cExitProductVersion: return cTxLgNoUpdate[lang] + u" " + cTxWcUninstall1[lang];
    case cExitInvalidCommandLine: return cTxLgBadOptions[lang];
    default: return FailureReason(statusCode, lang);
  }
}
