// Order of the steps: the context-menu package first (it points at the
// folder), then the links, the associations and the registration, then the
// files. The uninstall entry goes last and only when everything else has
// gone, so that a run that left something can be started again from the
// same entry; the uninstaller's own file then goes through its copy.
#include "uninstall/uninstall_run.h"

#include "catalogue/exit_codes.h"
#include "catalogue/identity.h"
#include "catalogue/payload_files.h"
#include "catalogue/uninstall_texts.h"
#include "common/utils.h"
#include "engine/guarded_log.h"
#include "engine/one_setup.h"
#include "engine/process_hardening.h"
#include "platform/platform.h"
#include "platform/ui.h"
#include "uninstall/uninst_files.h"
#include "uninstall/uninst_links.h"
#include "uninstall/uninst_log.h"
#include "uninstall/uninst_package.h"
#include "uninstall/uninst_registry.h"
#include "uninstall/uninst_self.h"

namespace {

constexpr std::size_t cListedItems = 12;  // items named in the failure message

int Ask(const TUnParams& params, const ustring& text, int style) {
  return Os().Ui().ShowMessageBox(0, text, cTxUnCaption[params.upLangua] + cProductName, style);
}

// The text for a file still held after Retry: the programs that hold it
// where the system can tell, the choice of the restart.
ustring StillInUseText(const ustring& held, TSuLang lang) {
  ustring text = cTxUnStillInUse[lang] + held;
  const std::vector<ustring> programs = Os().ProgramsHoldingFile(held);
  for (std::size_t i = 0; i < programs.size(); ++i) text += (i == 0 ? cTxUnHeldBy[lang] : u", ") + programs[i];
  return text + cTxUnAtRestartChoice[lang];
}

// Interactive: until no product file is held, or the user lets the held
// ones go at the next restart (true), or cancels (false). A program the
// user can't close (Explorer holding the shell extension) would otherwise
// keep the product for good.
bool FilesFree(const ustring& folder, const ustring& own, const TUnParams& params) {
  bool retried = false;
  for (ustring held = FirstFileInUse(folder, own); !held.empty(); held = FirstFileInUse(folder, own)) {
    if (!retried) {
      const ustring text = cTxUnInUse1[params.upLangua] + held + cTxUnInUse2[params.upLangua];
      if (Ask(params, text, cMbRetryCancel | cMbIconWarning) != cIdRetry) return false;
      retried = true;
      continue;
    }
    const int answer = Ask(params, StillInUseText(held, params.upLangua), cMbYesNoCancel | cMbIconWarning);
    if (answer == cIdYes) return true;
    if (answer != cIdNo) return false;
  }
  return true;
}

ustring FailureText(const TUnReport& report, TSuLang lang) {
  ustring text = cTxUnFailed[lang];
  for (std::size_t i = 0; i < report.urLeft.size() && i < cListedItems; ++i) text += u"\r\n" + report.urLeft[i];
  if (report.urLeft.size() > cListedItems) text += cTxUnMore[lang];
  return text;
}

// The message the run ends with (none when the user declined).
struct TOutcome {
  ustring text;
  int icon = 0;
};

// The exit code and message of what report says.
std::uint32_t Outcome(const TUnReport& report, TSuLang lang, TOutcome& outcome) {
  if (!report.Clean()) {
    outcome = {FailureText(report, lang), cMbIconError};
    return cExitInstallFailure;
  }
  if (!report.urAtRestart.empty()) {
    outcome = {cTxUnReboot[lang], cMbIconInformation};
    return cExitRebootRequired;
  }
  outcome = {cTxUnDone[lang], cMbIconInformation};
  return cExitSuccess;
}

// The whole run but its last message. The log is written here when the
// uninstaller's copy is to act: before the copy starts, since a power cut
// after that point ends the copy too and leaves only what it would have
// removed (the log's own writing would only widen that window).
std::uint32_t Uninstall(const ustring& own, const TUnParams& params, TUnReport& report, TUnLogRun& run,
                        TOutcome& outcome, TGuardedLog& log) {
  const TSuLang lang = params.upLangua;
  // Not while a setup (or another uninstallation) changes the same system.
  const TOneSetup one;
  if (!one.Acquired()) {
    outcome = {cTxUnBusy[lang], cMbIconWarning};
    return cExitAlreadyRunning;
  }
  const ustring folder = PathOfFile(own);
  const TInstalled installed = folder.empty() ? TInstalled::NotHere : InstalledIn(folder);
  if (installed == TInstalled::NotHere) {
    outcome = {cTxUnNotHere[lang], cMbIconError};
    return cExitUnknownProduct;
  }
  run.ulFolder = folder;
  if (installed == TInstalled::Unknown) {
    report.Leave(cTxUnEntry[lang]);
    outcome = {FailureText(report, lang), cMbIconError};
    return cExitInstallFailure;
  }
  if (!params.upSilent) {
    if (Ask(params, cTxUnConfirm[lang], cMbYesNo | cMbIconQuestion | cMbDefButton2) != cIdYes) return cExitUserExit;
    if (!FilesFree(folder, own, params)) return cExitUserExit;
  }

  RemoveW11ContextMenu(report, cTxUnPackage[lang]);
  RemoveShortCuts(folder, report);
  RemoveAssociations(report);
  RemoveRegTables(report);
  RemoveProductFiles(folder, own, report);
  // The uninstaller itself goes last; after a failure it stays for another run.
  const bool ownIsProductFile =
      Os().SameNameIgnoringCase(own, AddBackslash(folder) + PayFiles[cPayUninstaller].pfFilNam);
  if (!report.Clean()) return Outcome(report, lang, outcome);
  if (!ownIsProductFile) {
    RemoveUninstallEntry(report);
    return Outcome(report, lang, outcome);
  }

  // From the entry's removal until the copy has acted, a power cut (which
  // ends the copy too) leaves the uninstaller and its folder with nothing
  // registered; so that window holds nothing else. The log is written first,
  // with the outcome planned (the entry gone, the copy at work), and the copy
  // starts before the entry goes: it acts only once this run has ended and
  // only when the entry is gone, so a run ended before the entry's removal
  // leaves the entry for the same command to run again. What turns out
  // otherwise is added to the log after the plan.
  run.ulCopyStarted = true;
  TUnReport planned = report;
  planned.urRemoved.push_back(UninstallEntryName());
  log.Append(UninstallLogLines(run, params, planned, Outcome(planned, lang, outcome)));
  run.ulLogged = true;
  const TUnReport before = report;
  const bool copy = StartRemovalCopy(own, folder, params);
  RemoveUninstallEntry(report);
  if (report.Clean() && copy) return Outcome(report, lang, outcome);
  // No copy after all: the restart removes the uninstaller and the folder.
  if (report.Clean()) LeaveSelfToRestart(own, folder, report);
  run.ulCopyStarted = false;
  const std::uint32_t code = Outcome(report, lang, outcome);
  log.Append(UninstallLogAmendment(params, before, report, code));
  return code;
}

}  // namespace

std::uint32_t RunUninstall(const ustring& own, const TUnParams& params) {
  TUnReport report;
  return RunUninstall(own, params, report);
}

std::uint32_t RunUninstall(const ustring& own, const TUnParams& params, TUnReport& report) {
  HardenProcess();
  TUnLogRun run;
  run.ulCommandLine = Os().GetProcessCommandLine();
  run.ulOwn = own;
  // Read now: what the log needs of the system is asked before the window
  // between the entry's removal and the copy's start.
  run.ulVersion = UninstallerVersionLine(own);
  TOutcome outcome;
  TGuardedLog log(UninstallLogPath(params), cUninstallLogStem);
  const std::uint32_t code = Uninstall(own, params, report, run, outcome, log);
  // Before the last message: an administrator who reads the log while it is
  // shown (or a run killed then) finds the outcome already there.
  if (!run.ulLogged) log.Append(UninstallLogLines(run, params, report, code));
  if (!params.upSilent && !outcome.text.empty()) Ask(params, outcome.text, cMbOk | outcome.icon);
  return code;
}
