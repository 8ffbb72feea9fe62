// The uninstaller's log, under the setup's rules (engine/guarded_log.h): an
// unattended run always writes one, Corvalin-Uninstall.log in the log's
// temporary folder unless /R names another file; an interactive run only
// with /R. A deployment system that runs the quiet uninstall command has
// nothing else to read: it says what was removed, what is left and why,
// what waits for the restart, and the exit code with its reason.
#pragma once
#include <cstdint>
#include <vector>

#include "common/types.h"
#include "uninstall/uninst_params.h"
#include "uninstall/uninst_report.h"

// Where the run's log goes; empty: no log.
ustring UninstallLogPath(const TUnParams& params);

struct TUnLogRun {
  ustring ulCommandLine;
  ustring ulFolder;            // the installation folder (empty before it is known)
  ustring ulOwn;               // the uninstaller's own file
  ustring ulVersion;           // its version line (UninstallerVersionLine), read before anything is removed
  bool ulCopyStarted = false;  // its copy removes ulOwn and the folder once this run has ended
  bool ulLogged = false;       // the lines of the run are written
};

// "Uninstaller version: ..." of the file own.
ustring UninstallerVersionLine(const ustring& own);
// The lines of one run.
std::vector<ustring> UninstallLogLines(const TUnLogRun& run, const TUnParams& params, const TUnReport& report,
                                       std::uint32_t exitCode);
// When the uninstall entry could not be removed or the copy could not start
// after the log was written with that plan: what is left or goes at the
// restart instead (the items before lacks), then the exit code and its reason.
std::vector<ustring> UninstallLogAmendment(const TUnParams& params, const TUnReport& before, const TUnReport& after,
                                           std::uint32_t exitCode);
// Why the uninstaller ends with exitCode, in language lang.
ustring UninstallExitReason(std::uint32_t exitCode, TSuLang lang);
