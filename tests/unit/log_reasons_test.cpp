// The log says why: the reason of every exit code in the run's language, the
// option that was missing or the /P that was refused for 1639, and the
// options that had no effect.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/setup_exit.h"
#include "app/setup_run.h"
#include "common/cmdline.h"
#include "common/utils.h"
#include "support/wizard_env.h"

namespace {

const ustring kExe = u"\"C:\\Setup\\Corvalin-Setup.exe\"";
const ustring kTemp = u"C:\\Users\\Tester\\AppData\\Local\\Temp\\";
const ustring kDefaultLog = kTemp + u"Corvalin-Setup.log";

class LogReasons : public WizardTest {
 protected:
  LogReasons() {
    CmdParams = TCmdParams{};
    sim.MakeDirs(kTemp);
  }
  ~LogReasons() override { CmdParams = TCmdParams{}; }

  std::uint32_t Run(const ustring& options) {
    sim.commandLine = kExe + u" " + options;
    const std::uint32_t code = RunSetup(sim.commandLine);
    sim.WaitThreads();
    return code;
  }
  // The log's lines (without the byte-order mark).
  std::vector<ustring> Log() {
    std::string bytes = sim.FileBytes(kDefaultLog).value_or("");
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    std::vector<ustring> lines;
    for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(FromUtf8(bytes.substr(start, end - start)));
    return lines;
  }
  // The lines after "Exit code: ..." up to the run's empty last line.
  std::vector<ustring> AfterExitCode() {
    const std::vector<ustring> log = Log();
    const auto exit = std::find_if(log.begin(), log.end(), [](const ustring& l) { return l.rfind(u"Exit code: ", 0) == 0; });
    if (exit == log.end() || log.empty()) return {u"(no exit code)"};
    return std::vector<ustring>(exit + 1, log.end() - 1);
  }
};

struct TRefusalCase {
  const char* name;
  const char16_t* options;
  std::vector<ustring> lines;  // the reason and its details
};

void PrintTo(const TRefusalCase& c, std::ostream* out) { *out << c.name; }

class OptionRefusals : public LogReasons, public testing::WithParamInterface<TRefusalCase> {};

// 1639 names what was missing or refused, in the run's language.
TEST_P(OptionRefusals, SayWhatWasMissingOrRefused) {
  EXPECT_EQ(Run(GetParam().options), 1639u);
  EXPECT_EQ(AfterExitCode(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptionRefusals,
    testing::Values(
        TRefusalCase{"NoLicence",
                     u"/S:1",
                     {u"Reason: An option is missing or not acceptable.",
                      u"The licence was not accepted: the option /E:1 is missing."}},
        TRefusalCase{"FolderOutsideProgramFiles",
                     u"/S:1 /E:1 /P:\"C:\\Hash Tools\"",
                     {u"Reason: An option is missing or not acceptable.",
                      u"The folder of /P is not acceptable: \"C:\\Hash Tools\" (it must be a folder below "
                      u"C:\\Program Files\\)"}},
        TRefusalCase{"BothInGerman",
                     u"/S:1 /L:1 /E:0 /P:\"\"",
                     {u"Grund: Eine Option fehlt oder ist nicht zulässig.",
                      u"Die Lizenz wurde nicht akzeptiert: die Option /E:1 fehlt.",
                      u"Der Ordner von /P ist nicht zulässig: \"\" (es muss ein Ordner unterhalb von C:\\Program "
                      u"Files\\ sein)"}}),
    [](const testing::TestParamInfo<TRefusalCase>& info) { return std::string(info.param.name); });

// Options without effect are named after the start-up code, left to right,
// and the run goes on as without them; known options are not named.
TEST_F(LogReasons, IgnoredOptionsAreNamed) {
  EXPECT_EQ(Run(u"/S:1 /E:1 /X:1 /Q:1 /I:yes /L:7 /S1 /O:0"), 0u);
  const std::vector<ustring> log = Log();
  ASSERT_GE(log.size(), 10u);
  EXPECT_EQ(log[3], u"Start-up code: 0");
  const std::vector<ustring> named(log.begin() + 4, log.begin() + 9);
  const ustring label = u"Option ignored (unknown or not acceptable): ";
  EXPECT_EQ(named, (std::vector<ustring>{label + u"/X:1", label + u"/Q:1", label + u"/I:yes", label + u"/L:7",
                                         label + u"/S1"}));
  EXPECT_EQ(log[9].rfind(label, 0), ustring::npos) << "/O:0 is an option the setup knows";
  EXPECT_EQ(AfterExitCode(), std::vector<ustring>{u"Reason: Installation completed successfully."});
}

// The reasons of the codes the emulated system can't bring about, and of
// the failures that have more than one cause.
TEST(ExitReasons, EveryCodeHasItsReason) {
  struct TReasonCase {
    std::uint32_t exitCode;
    std::uint8_t statusCode;
    TSuLang lang;
    const char16_t* reason;
  };
  const TReasonCase cases[] = {
      {3010, 45, cLangEnglish,
       u"Installation completed successfully. A file that was in use is replaced when Windows restarts next."},
      {3010, 45, cLangGerman,
       u"Installation erfolgreich beendet. Eine Datei, die in Benutzung war, wird beim nächsten Neustart von "
       u"Windows ersetzt."},
      {1602, 0, cLangEnglish, u"The installation was cancelled."},
      {1602, 37, cLangGerman, u"Die Installation wurde abgebrochen."},
      {1618, 0, cLangGerman, u"Ein anderes Setup von Corvalin läuft bereits. Bitte lassen Sie es zuerst zu Ende laufen."},
      {1633, 1, cLangEnglish,
       u"Error: This version of Corvalin is designed for Windows 64 bit. The correct version for your operating "
       u"system (x86) is available at https://www.corvalin.example/Download"},
      {1603, 39, cLangEnglish, u"Installing files ... Failed"},
      {1603, 41, cLangGerman, u"Erstelle Verknüpfungen ... Fehlerhaft"},
      {1603, 35, cLangEnglish,
       u"Error: One or more files are in use. Please close all programs or logoff from your system."},
      {1603, 47, cLangEnglish, u"Unexpected error occured"},
      // A worker that never reported: the status is still the task's start.
      {1603, 38, cLangEnglish, u"The setup ended before the step could report its result."},
  };
  for (const TReasonCase& c : cases)
    EXPECT_EQ(ExitReason(c.exitCode, c.statusCode, c.lang), c.reason) << c.exitCode << " " << int{c.statusCode};
}

}  // namespace
