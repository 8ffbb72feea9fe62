// The uninstaller's log: unattended always, interactively only with /R; what
// was removed, what is left and why, what waits for the restart, and the
// exit code with its reason in the run's language; under the setup's rules
// where another user prepared its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "catalogue/exit_codes.h"
#include "catalogue/payload_files.h"
#include "catalogue/uninstall_texts.h"
#include "common/task_msg.h"
#include "common/utils.h"
#include "platform/sim/sim_ui.h"
#include "platform/ui.h"
#include "shell/com_apartment.h"
#include "support/install_env.h"
#include "support/uninstall_env.h"

namespace {

const ustring kTemp = u"C:\\Users\\Tester\\AppData\\Local\\Temp\\";
const ustring kLog = kTemp + u"Corvalin-Uninstall.log";
const ustring kUninstaller = kInstallDir + PayFiles[cPayUninstaller].pfFilNam;
const ustring kUninstallKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvalin";

class UninstallLog : public testing::Test {
 protected:
  UninstallLog() {
    previous_ = SetOs(&sim);
    PutPayload(sim, true);
    sim.comClasses.push_back(cClsidAssocRegUI);
    sim.MakeDirs(kTemp);
  }
  ~UninstallLog() override {
    sim.deploy.WaitIdle();
    EXPECT_EQ(sim.OpenCount(), 0u) << testing::PrintToString(sim.DescribeOpen());
    SetOs(previous_);
  }

  void Install() {
    RunTaskThread(sim, NewInstallChoices(true), cTaskInstall);
    sim.deploy.WaitIdle();
    ASSERT_TRUE(sim.HasKey(cHkeyLocalMachine, kUninstallKey)) << "the installation itself failed";
  }
  TSimUi& Ui() { return static_cast<TSimUi&>(sim.Ui()); }

  // The log's lines; the test fails unless it starts with the byte-order mark.
  std::vector<ustring> Log(const ustring& path = kLog) {
    std::string bytes = sim.FileBytes(path).value_or("");
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u) << "no log, or one without its mark, at " << ToUtf8(path);
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    std::vector<ustring> lines;
    for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(FromUtf8(bytes.substr(start, end - start)));
    return lines;
  }
  // Names in kTemp that start with the uninstaller's log stem.
  std::vector<ustring> LogsInTemp() {
    std::vector<ustring> found;
    for (const auto& entry : std::filesystem::directory_iterator(sim.HostPath(kTemp))) {
      const ustring name = entry.path().filename().u16string();
      if (name.rfind(u"Corvalin-Uninstall", 0) == 0) found.push_back(name);
    }
    return found;
  }
  static bool Has(const std::vector<ustring>& lines, const ustring& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  TSimInstallOs sim;

 private:
  IPlatform* previous_ = nullptr;
};

// The quiet uninstall: every removed file and the entry are named, the
// uninstaller's own file goes through its copy, then the exit code and why.
TEST_F(UninstallLog, UnattendedRemovalSaysWhatWent) {
  Install();
  const TUninstallRun run = RunUninstaller(sim, kInstallDir, u" /S:1");
  ASSERT_EQ(run.code, cExitSuccess);
  const std::vector<ustring> log = Log();
  ASSERT_GE(log.size(), 8u);
  EXPECT_EQ(log[0], u"==== Corvalin uninstallation, 2026-12-10 12:00:12 UTC ====");
  EXPECT_EQ(log[1], u"Uninstaller version: Corvalin 10.01.10001 x64 KQ");
  EXPECT_EQ(log[2], u"Command line: " + kUninstaller + u" /S:1");
  EXPECT_EQ(log[3], u"Installation folder: " + kInstallDir);
  for (const TPayFile& file : PayFiles) {
    if (!file.pfInstal || ustring(file.pfFilNam) == PayFiles[cPayUninstaller].pfFilNam) continue;
    EXPECT_TRUE(Has(log, u"Removed: " + kInstallDir + file.pfFilNam)) << ToUtf8(file.pfFilNam);
  }
  EXPECT_TRUE(Has(log, u"Removed: HKLM\\" + kUninstallKey)) << testing::PrintToString(log);
  EXPECT_TRUE(Has(log, u"Removed by the uninstaller's copy once this run has ended: " + kUninstaller +
                           u", then the folder " + kInstallDir + u" when it is empty"));
  EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const ustring& l) { return l.rfind(u"Left: ", 0) == 0; }));
  const std::vector<ustring> end(log.end() - 3, log.end());
  EXPECT_EQ(end, (std::vector<ustring>{u"Exit code: 0", u"Reason: " + cTxUnDone[cLangEnglish], u""}));
}

// What stays is named with the system's reason; what waits for the restart
// under the name the system will delete.
TEST_F(UninstallLog, LeftAndAtRestartSayWhy) {
  Install();
  const ustring held = kInstallDir + PayFiles[cPayShellExt].pfFilNam;
  sim.HoldAsRunningImage(held);
  const TUninstallRun atRestart = RunUninstaller(sim, kInstallDir, u" /S:1 /l:1");
  ASSERT_EQ(atRestart.code, cExitRebootRequired);
  ASSERT_FALSE(atRestart.report.urAtRestart.empty());
  std::vector<ustring> log = Log();
  EXPECT_TRUE(Has(log, u"Deleted at the next restart: " + atRestart.report.urAtRestart[0]));
  EXPECT_EQ(log[log.size() - 2], u"Grund: " + cTxUnReboot[cLangGerman]);
  sim.ReleaseHolds(atRestart.report.urAtRestart[0]);

  Install();
  const ustring kept = kInstallDir + PayFiles[cPayMainProgram].pfFilNam;
  sim.FailFrom("DeleteFileW", 1, cErrNotEnoughMemory, PayFiles[cPayMainProgram].pfFilNam);
  const TUninstallRun left = RunUninstaller(sim, kInstallDir, u" /S:1");
  sim.ClearFaults();
  ASSERT_EQ(left.code, cExitInstallFailure);
  log = Log();
  EXPECT_TRUE(Has(log, u"Left: " + kept + u" (Windows error 8)")) << testing::PrintToString(log);
  EXPECT_EQ(log[log.size() - 3], u"Exit code: 1603");
  EXPECT_EQ(log[log.size() - 2],
            u"Reason: Corvalin could not be removed completely. The items left are listed above; the "
            u"uninstallation can be started again.");
}

// Started where nothing is installed: 1605 and its reason, nothing removed.
TEST_F(UninstallLog, NotInstalledHere) {
  sim.MakeDirs(u"C:\\Elsewhere");
  sim.PutFile(u"C:\\Elsewhere\\Uninstall.exe", "copy");
  const TUninstallRun run = RunUninstaller(sim, u"C:\\Elsewhere\\", u" /S:1 /X:1");
  ASSERT_EQ(run.code, cExitUnknownProduct);
  const std::vector<ustring> log = Log();
  EXPECT_EQ(log, (std::vector<ustring>{log.empty() ? u"" : log[0], u"Uninstaller version: Corvalin 10.01.10001 x64 KQ",
                                       u"Command line: C:\\Elsewhere\\Uninstall.exe /S:1 /X:1",
                                       u"Option ignored (unknown or not acceptable): /X:1", u"Exit code: 1605",
                                       u"Reason: " + cTxUnNotHere[cLangEnglish], u""}));
}

// Interactively the log is written only where /R asks for it.
TEST_F(UninstallLog, InteractiveOnlyWithR) {
  Install();
  Ui().messageBoxAnswers = {cIdNo};
  EXPECT_EQ(RunUninstaller(sim, kInstallDir, u"").code, cExitUserExit);
  EXPECT_EQ(LogsInTemp(), std::vector<ustring>{});

  sim.MakeDirs(u"C:\\Deploy Logs");
  Ui().messageBoxAnswers = {cIdYes};
  const ustring path = u"C:\\Deploy Logs\\removal one.log";
  EXPECT_EQ(RunUninstaller(sim, kInstallDir, u" /l:1 /R:\"" + path + u"\"").code, cExitSuccess);
  EXPECT_EQ(LogsInTemp(), std::vector<ustring>{});
  const std::vector<ustring> log = Log(path);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 2], u"Grund: " + cTxUnDone[cLangGerman]);
}

// A link planted at the default log's name is never written through: the
// target stays as it was, the removal ends as without it, and the log goes
// to a fresh file that names the path it could not use.
TEST_F(UninstallLog, PlantedLinkIsNotFollowed) {
#ifdef _WIN32
  // The emulation makes its links as links of the host's file system, which
  // the Windows build's host (Wine) shows as plain files; the rule is proved
  // by the native builds here, and under Wine by scripts/log-links-wine.sh.
  GTEST_SKIP() << "host links are plain files to the Windows build";
#endif
  Install();
  const ustring secret = u"C:\\Secrets\\target.txt";
  sim.PutFile(secret, "the other user's chosen file\r\n");
  sim.MakeSymbolicLink(kLog, secret);
  EXPECT_EQ(RunUninstaller(sim, kInstallDir, u" /S:1").code, cExitSuccess);
  EXPECT_EQ(sim.FileBytes(secret), std::optional<std::string>("the other user's chosen file\r\n"));
  std::vector<ustring> fresh;
  for (const ustring& name : LogsInTemp())
    if (name != u"Corvalin-Uninstall.log") fresh.push_back(name);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0].size(), 39u) << "Corvalin-Uninstall-<16 hex>.log";
  const std::vector<ustring> log = Log(kTemp + fresh[0]);
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log[0].find(kLog), ustring::npos) << ToUtf8(log[0]);
  EXPECT_EQ(log[log.size() - 3], u"Exit code: 0");
}

}  // namespace
