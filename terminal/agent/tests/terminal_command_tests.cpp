// The command line of an execute request: a program on the terminal's drive
// is the file of its disk, and the terminal's system report program writes
// its report where the diagnostics fetch it.
#include "terminal/agent/terminal/terminal_command.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "protocol/agent/agent_codes.h"
#include "terminal/agent/agent_options.h"
#include "terminal/agent/terminal/child_process.h"
#include "terminal/agent/terminal/terminal_files.h"
#include "testing/temp_root.h"

namespace {

namespace fs = std::filesystem;

TEST(TerminalCommand, AProgramOnTheDriveIsTheFileOfTheDisk) {
  tolmira::testing::TempRoot temp;
  const fs::path top = temp.path() / "disk";
  fs::create_directories(top / "Winnt" / "System32");
  std::ofstream(top / "Winnt" / "System32" / "Winmsd.exe") << "#!/bin/sh\n";
  fs::create_directories(top / "Program Files");
  std::ofstream(top / "Program Files" / "Tool.exe") << "#!/bin/sh\n";
  // Programs whose paths on the drive hold 259 characters, the most that
  // the terminal's system allows, and 260.
  const std::string folder(200, 'd');
  const std::string longest = "C:\\" + folder + "\\" + std::string(55, 'f');
  const std::string tooLong = longest + "f";
  fs::create_directories(top / folder);
  for (const std::string& path : {longest, tooLong}) {
    std::ofstream(top / folder / path.substr(path.rfind('\\') + 1)) << "#!/bin/sh\n";
  }
  const TerminalDisk disk(top);
  const std::string root = disk.Root().string();
  const struct {
    std::string line;
    std::optional<std::vector<std::string>> command;
  } cases[] = {
      {"C:\\Winnt\\System32\\Winmsd.exe /s /f",
       std::vector<std::string>{root + "/Winnt/System32/Winmsd.exe", "/s", "/f"}},
      {"c:\\WINNT\\system32\\winmsd.exe", std::vector<std::string>{root + "/Winnt/System32/Winmsd.exe"}},
      // The arguments are split as the terminal's system splits them, and
      // the program is started with those words, in no shell.
      {"\"C:\\Program Files\\Tool.exe\" -a \"b c\" $(x) ;y",
       std::vector<std::string>{root + "/Program Files/Tool.exe", "-a", "b c", "$(x)", ";y"}},
      // Without quotes, the program is the shortest part up to a blank
      // that names a file, as the terminal's system reads such a line.
      {"C:\\Program Files\\Tool.exe", std::vector<std::string>{root + "/Program Files/Tool.exe"}},
      {"C:\\Program Files\\Tool.exe -a b", std::vector<std::string>{root + "/Program Files/Tool.exe", "-a", "b"}},
      {"C:\\Program Files\\Missing.exe -a", std::nullopt},
      {"echo hi > out.txt", std::vector<std::string>{"/bin/sh", "-c", "echo hi > out.txt"}},
      {"C:\\Winnt\\Missing.exe /s", std::nullopt},
      {"C:\\..\\outside.exe", std::nullopt},
      {"C:\\Winnt /s", std::nullopt},  // a folder is no program
      {longest + " -a", std::vector<std::string>{root + "/" + folder + "/" + longest.substr(204), "-a"}},
      {"\"" + longest + "\" -a", std::vector<std::string>{root + "/" + folder + "/" + longest.substr(204), "-a"}},
      {tooLong + " -a", std::nullopt},
      {"\"" + tooLong + "\" -a", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TerminalCommand(disk, c.line), c.command) << c.line;
}

TEST(TerminalCommand, TheSystemReportProgramWritesTheTerminalsReport) {
  tolmira::testing::TempRoot temp;
  AgentOptions options;
  options.root = temp.path() / "disk";
  fs::create_directories(options.root);
  options.osKind = AGENT_OS_XP;
  ASSERT_TRUE(InstallSystemReportProgram(options));
  const TerminalDisk disk(options.root);
  const auto command = TerminalCommand(disk, "C:\\Winnt\\System32\\Winmsd.exe /s /f");
  ASSERT_TRUE(command.has_value());
  ::setenv("COMPUTERNAME", "TERM1", 1);
  const ChildOutcome outcome = RunChild(*command, disk.Root().string(), {}, std::chrono::seconds(20));
  ::unsetenv("COMPUTERNAME");
  ASSERT_TRUE(outcome.exitCode.has_value()) << outcome.errorText;
  EXPECT_EQ(*outcome.exitCode, 0) << outcome.errorText;
  std::ostringstream report;
  report << std::ifstream(disk.Root() / "Winnt" / "System32" / "TERM1.txt").rdbuf();
  EXPECT_EQ(report.str().rfind("System Information report for TERM1\r\nOperating system: ", 0), 0u) << report.str();

  // A program of the disk's own stays; other kinds get none.
  std::ofstream(disk.Root() / "Winnt" / "System32" / "Winmsd.exe") << "own";
  ASSERT_TRUE(InstallSystemReportProgram(options));
  std::ostringstream kept;
  kept << std::ifstream(disk.Root() / "Winnt" / "System32" / "Winmsd.exe").rdbuf();
  EXPECT_EQ(kept.str(), "own");
  options.root = temp.path() / "other";
  fs::create_directories(options.root);
  options.osKind = AGENT_OS_LX;
  ASSERT_TRUE(InstallSystemReportProgram(options));
  EXPECT_FALSE(fs::exists(options.root / "Winnt"));
}

}  // namespace
