// A terminal that a server restarts comes back by itself: the real agent
// answers the request, ends its connections, starts again as it was
// started, and runs, once, what the run-once values of its registry name (a
// server registers its end-pause program there before the restart),
// deleting each value; only programs of its disk run. A shut-down request
// ends the connection and nothing more.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "protocol/agent/agent_codes.h"
#include "protocol/agent/agent_packet.h"
#include "terminal/agent/terminal/terminal_command.h"
#include "terminal/agent/terminal/terminal_run_once.h"
#include "testing/agent/agent_process.h"
#include "testing/process/eventually.h"
#include "testing/temp_root.h"

namespace {

namespace fs = std::filesystem;
namespace reg = tolmira::registry;
using tolmira::testing::Eventually;

class AgentRestartTest : public ::testing::Test {
 protected:
  AgentRestartTest() {
    // A program of the terminal in a folder whose name holds a blank, not
    // marked runnable (as a file that came by FTP): it appends a line of its
    // arguments, each in brackets, to c:\marks.txt.
    fs::create_directories(Disk() / "Program Files" / "Tolmira");
    std::ofstream(Disk() / "Program Files" / "Tolmira" / "Mark.exe")
        << "#!/bin/sh\n{ printf '[%s]' \"$@\"; echo; } >> marks.txt\n";
  }

  fs::path Disk() const { return temp.path() / "disk"; }

  std::string DiskFile(const std::string& name) const {
    std::ostringstream content;
    content << std::ifstream(Disk() / name).rdbuf();
    return content.str();
  }

  // The terminal's registry, as the agent keeps it under its root.
  void SetRunOnce(const std::wstring& name, const std::wstring& commandLine) {
    tolmira::testing::RootInUse terminal(Disk());
    ASSERT_EQ(reg::write_string(reg::HKEY_LOCAL_MACHINE, kRunOnceKey, name, commandLine), ERROR_SUCCESS);
  }
  bool HasRunOnce(const std::wstring& name) {
    tolmira::testing::RootInUse terminal(Disk());
    std::wstring value;
    return reg::read_string(reg::HKEY_LOCAL_MACHINE, kRunOnceKey, name, value) == ERROR_SUCCESS;
  }

  static std::string ProcessName(pid_t pid) {
    std::ostringstream name;
    name << std::ifstream("/proc/" + std::to_string(pid) + "/comm").rdbuf();
    return name.str();
  }

  tolmira::testing::TempRoot temp;
};

TEST_F(AgentRestartTest, ARestartedTerminalComesBackAndRunsItsRunOnceValuesOnce) {
  const struct {
    const char* what;
    std::int32_t command;
    std::int32_t argument;
    bool restarts;
  } cases[] = {
      {"reboot", AGENT_REBOOT, 0, true},
      {"reset", AGENT_RESET_CPU, 0, true},
      {"shut down", AGENT_REBOOT, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Disk() / "marks.txt");
    AgentProcess agent({"--mac", "0010A412ABCD", "--vendor", "17", "--os", "XP", "--version", "3", "--root",
                        Disk().string()});
    SetRunOnce(L"Mark", L"C:\\Program Files\\Tolmira\\Mark.exe once");
    // A command that is not a program of the disk is not run.
    SetRunOnce(L"Shell", L"echo ran > shell.txt");

    AGENT_PACKET request;
    request.command = c.command;
    request.argument = c.argument;
    const auto reply = AgentRequest(agent.Port(), request);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 0);

    AGENT_PACKET ram;
    ram.command = AGENT_RAM_SIZE;
    if (c.restarts) {
      ASSERT_TRUE(agent.AwaitListening()) << "the agent did not come back";
      // Under its own name, as ps -C and pgrep -x look for it.
      EXPECT_EQ(ProcessName(agent.Pid()), "tolmira-agent\n");
      EXPECT_TRUE(Eventually([&] { return DiskFile("marks.txt") == "[once]\n"; })) << DiskFile("marks.txt");
      EXPECT_FALSE(HasRunOnce(L"Mark"));
      EXPECT_FALSE(HasRunOnce(L"Shell"));
      EXPECT_FALSE(fs::exists(Disk() / "shell.txt"));
    } else {
      EXPECT_TRUE(HasRunOnce(L"Mark"));
      EXPECT_FALSE(fs::exists(Disk() / "marks.txt"));
    }
    const auto served = AgentRequest(agent.Port(), ram);
    ASSERT_TRUE(served.has_value()) << "the agent does not serve";
    EXPECT_EQ(served->status, 0);
    EXPECT_EQ(agent.Stop(), 0);
    tolmira::testing::RootInUse terminal(Disk());
    reg::Key(reg::HKEY_LOCAL_MACHINE).delete_tree(kRunOnceKey);
  }
}

// A run-once value is a program of the disk and its arguments, never shell
// code: what a shell would run stays words that the program receives.
TEST_F(AgentRestartTest, ARunOnceValueGivesItsProgramItsWordsAndRunsNoShell) {
  // What the value would run through a shell writes here, off the disk
  // (and reads its input from here).
  const fs::path outside = temp.path() / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "input") << "not read\n";
  const std::string o = outside.string();
  const std::string mark = "C:\\Program Files\\Tolmira\\Mark.exe";
  const struct {
    std::string arguments;
    std::string words;
  } cases[] = {
      {"$(touch " + o + "/dollar)", "[$(touch][" + o + "/dollar)]"},
      {"`touch " + o + "/backquote`", "[`touch][" + o + "/backquote`]"},
      {"a; touch " + o + "/semicolon", "[a;][touch][" + o + "/semicolon]"},
      {"a & touch " + o + "/ampersand", "[a][&][touch][" + o + "/ampersand]"},
      {"a && touch " + o + "/and", "[a][&&][touch][" + o + "/and]"},
      {"a | tee " + o + "/pipe", "[a][|][tee][" + o + "/pipe]"},
      {"a > " + o + "/redirect", "[a][>][" + o + "/redirect]"},
      {"a<" + o + "/input $HOME", "[a<" + o + "/input][$HOME]"},
      // Quotes group words with blanks; backslashes escape quotes.
      {"\"b c\"  \"d \\\"e\\\" f\" g\\h \"\"", "[b c][d \"e\" f][g\\h][]"},
  };
  std::string expected;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SetRunOnce(L"Value" + std::to_wstring(i), tolmira::text::widen(mark + " " + cases[i].arguments));
    expected += cases[i].words + "\n";
  }
  // The program by its quoted path, last: the values run one after another,
  // so all the others have ended when its line is there.
  SetRunOnce(L"Last", L"\"" + tolmira::text::widen(mark) + L"\" last");
  expected += "[last]\n";

  AgentProcess agent({"--mac", "0010A412ABCD", "--vendor", "17", "--os", "XP", "--version", "3", "--root",
                      Disk().string()});
  EXPECT_TRUE(Eventually([&] { return DiskFile("marks.txt").ends_with("[last]\n"); })) << DiskFile("marks.txt");
  EXPECT_EQ(DiskFile("marks.txt"), expected);
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(outside)) written.push_back(entry.path().filename().string());
  EXPECT_EQ(written, std::vector<std::string>{"input"});
  EXPECT_EQ(agent.Stop(), 0);
}

// A value that names no program is refused at once, however long it is, and
// the values after it run.
TEST_F(AgentRestartTest, LongValuesThatNameNoProgramAreRefusedAtOnceAndTheValuesAfterThemRun) {
  const auto repeated = [](const std::string& part, std::size_t bytes) {
    std::string text;
    while (text.size() + part.size() <= bytes) text += part;
    return text;
  };
  const std::string folder = "C:\\Program Files\\Tolmira\\";
  const struct {
    const char* name;
    std::string value;
  } values[] = {
      {"Folders4K", "C:\\" + repeated(" \\x", 4096)},
      {"Blanks8K", "C:\\" + std::string(8192, ' ')},
      {"Names64K", folder + "Missing" + repeated(" x", 65536)},
  };
  std::string expected;
  for (const auto& v : values) {
    SetRunOnce(tolmira::text::widen(v.name), tolmira::text::widen(v.value));
    SetRunOnce(tolmira::text::widen(std::string("After") + v.name),
               tolmira::text::widen(folder + "Mark.exe after" + v.name));
    expected += std::string("[after") + v.name + "]\n";
  }

  AgentProcess agent({"--mac", "0010A412ABCD", "--vendor", "17", "--os", "XP", "--version", "3", "--root",
                      Disk().string()});
  EXPECT_TRUE(Eventually([&] { return DiskFile("marks.txt") == expected; })) << DiskFile("marks.txt");
  for (const auto& v : values) EXPECT_FALSE(HasRunOnce(tolmira::text::widen(v.name))) << v.name;
  EXPECT_EQ(agent.Stop(), 0);

  // Each refusal by itself, as the agent searches the disk for the value's
  // program: a small part of a second (a search that walked every part of
  // such a value had not ended 10 s after the agent's start).
  const TerminalDisk disk(Disk());
  for (const auto& v : values) {
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(FindDiskProgram(disk, v.value)) << v.name;
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_LT(took, std::chrono::seconds(2))
        << v.name << ": " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  }
}

}  // namespace
