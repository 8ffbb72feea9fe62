/*
 * Runs the uninstaller on the emulated system and captures the machine's state for before/after
 * comparisons. Snapshot collects the registry lines of both roots, every sandbox entry with its
 * bytes, and the current user's packages. Missing compares two snapshots. ApplyRestart carries out
 * the pending restart list from a position the caller keeps. RunUninstaller runs the original,
 * then any copy it started, pointing the simulated module path and command line at each in turn.
 */
#include "support/uninstall_env.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "catalogue/payload_files.h"
#include "common/utils.h"
#include "uninstall/uninst_self.h"
#include "uninstall/uninstall_run.h"

namespace fs = std::filesystem;

TMachineState Snapshot(TSimPlatform& sim) {
  TMachineState state;
  for (const THKey root : {cHkeyLocalMachine, cHkeyCurrentUser})
    for (const ustring& line : sim.DumpRegistry(root)) state.registry.push_back(ToUtf8(line));
  const fs::path root = sim.SandboxRoot();
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).generic_string();
    // The uninstaller's log is what a removal is meant to leave.
    const std::string leaf = entry.path().filename().string();
    // Any file at any depth whose name starts with "Corvalin-Uninstall" and ends in ".log" is left
    // out, so a run's log never counts as a leftover.
    if (leaf.rfind("Corvalin-Uninstall", 0) == 0 && leaf.size() > 4 && leaf.substr(leaf.size() - 4) == ".log") continue;
    if (entry.is_directory()) {
      state.files[name] = "<dir>";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      state.files[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  state.packages = sim.deploy.Packages();
  return state;
}

std::vector<std::string> Missing(const TMachineState& a, const TMachineState& b) {
  std::vector<std::string> out;
  // The registry lines of b go into a set, so their order and any duplicates in b don't affect the
  // result.
  const std::set<std::string> reg(b.registry.begin(), b.registry.end());
  for (const std::string& line : a.registry)
    if (!reg.count(line)) out.push_back("registry " + line);
  for (const auto& [name, bytes] : a.files) {
    const auto it = b.files.find(name);
    if (it == b.files.end()) out.push_back("file " + name);
    else if (it->second != bytes) out.push_back("file " + name + " (other bytes)");
  }
  for (const ustring& package : a.packages)
    if (std::find(b.packages.begin(), b.packages.end(), package) == b.packages.end())
      out.push_back("package " + ToUtf8(package));
  return out;
}

void ApplyRestart(TSimPlatform& sim, std::size_t& done) {
  const std::vector<TSimRestartEntry> list = sim.RestartList();
  // Entries below done count as already applied, so a later call only carries out the entries
  // added since. Failures are swallowed through ec.
  for (; done < list.size(); ++done) {
    const TSimRestartEntry& entry = list[done];
    std::error_code ec;
    const fs::path host = sim.HostPath(entry.from);
    if (!entry.to.empty()) {
      fs::rename(host, sim.HostPath(entry.to), ec);
    } else if (fs::is_directory(host, ec)) {
      if (fs::is_empty(host, ec)) fs::remove(host, ec);
    } else {
      fs::remove(host, ec);
    }
  }
}

TUninstallRun RunUninstaller(TSimPlatform& sim, const ustring& folder, const ustring& options,
                             const std::function<void()>& afterOriginal) {
  TUninstallRun run;
  const ustring own = AddBackslash(folder) + PayFiles[cPayUninstaller].pfFilNam;
  // Only process starts after this count belong to this run; the last one is taken as the copy.
  const std::size_t startsBefore = sim.ProcessStarts().size();
  sim.ownModulePath = own;
  sim.commandLine = own + options;
  // The running image is held here and released once the original has ended, so the copy can
  // remove it.
  sim.HoldAsRunningImage(own);
  run.code = RunUninstall(own, ParseUninstallCmdLine(sim.commandLine), run.report);
  sim.ReleaseHolds(own);  // the original has ended
  if (afterOriginal) afterOriginal();

  const std::vector<TSimProcessStart> starts = sim.ProcessStarts();
  if (starts.size() > startsBefore) {
    run.copyStarted = true;
    run.copyPath = starts.back().application;
    run.copyCommandLine = starts.back().commandLine;
    sim.ownModulePath = run.copyPath;
    sim.commandLine = run.copyCommandLine;
    sim.HoldAsRunningImage(run.copyPath);
    FinishAsCopy(ParseUninstallCmdLine(run.copyCommandLine));
    sim.ReleaseHolds(run.copyPath);
  }
  return run;
}
