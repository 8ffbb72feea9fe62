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
  bool ulCopyStarted = false;  // its copy removes ulOwn and the folder once this run has ended
};

// The lines of one run.
std::vector<ustring> UninstallLogLines(const TUnLogRun& run, const TUnParams& params, const TUnReport& report,
                                       std::uint32_t exitCode);
// Why the uninstaller ends with exitCode, in language lang.
ustring UninstallExitReason(std::uint32_t exitCode, TSuLang lang);
