// What a terminal keeps for a restart: where its agent is (the server reads
// it before it installs its end-pause program), the card that carries its
// MAC (the end-pause program reports it), and its disk as drive C: for the
// programs it runs (the end-pause program reads its pause file there).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "protocol/agent/agent_codes.h"
#include "terminal/agent/agent_options.h"
#include "terminal/agent/terminal/terminal_files.h"
#include "terminal/agent/terminal/terminal_network_card.h"
#include "terminal/agent/terminal/terminal_registry.h"
#include "testing/temp_root.h"

namespace {

namespace fs = std::filesystem;
namespace reg = tolmira::registry;

// The disk is the platform root, as the agent makes it.
class TerminalRestartState : public ::testing::Test {
 protected:
  TerminalRestartState() {
    m_options.root = m_temp.path();
    m_options.osKind = AGENT_OS_XP;
  }

  static std::wstring CardName() {
    std::wstring name;
    if (reg::read_string(reg::HKEY_LOCAL_MACHINE, kFirstNetworkCardKey, L"ServiceName", name) != ERROR_SUCCESS) {
      return L"<none>";
    }
    return name;
  }

  tolmira::testing::TempRoot m_temp;
  AgentOptions m_options;
};

TEST_F(TerminalRestartState, TheAgentsServiceRecordNamesItsProgramInAFolderOfTheDisk) {
  ASSERT_TRUE(InstallAgentProgramRecord(m_options));
  const TerminalRegistryValue path =
      ReadTerminalValue(std::wstring(L"HKEY_LOCAL_MACHINE\\") + kAgentServiceKey, L"ImagePath");
  ASSERT_EQ(path.error, ERROR_SUCCESS);
  EXPECT_EQ(path.type, reg::REG_EXPAND_SZ);
  ASSERT_EQ(path.texts.size(), 1u);
  EXPECT_EQ(path.texts[0], kAgentProgramPath);
  EXPECT_TRUE(fs::is_directory(m_temp.path() / "Program Files" / "Tolmira"));

  // A terminal of another family keeps no such record.
  reg::Key(reg::HKEY_LOCAL_MACHINE).delete_tree(kAgentServiceKey);
  m_options.osKind = AGENT_OS_LX;
  ASSERT_TRUE(InstallAgentProgramRecord(m_options));
  EXPECT_NE(ReadTerminalValue(std::wstring(L"HKEY_LOCAL_MACHINE\\") + kAgentServiceKey, L"ImagePath").error,
            ERROR_SUCCESS);
}

TEST_F(TerminalRestartState, TheFirstCardIsTheInterfaceThatCarriesTheMac) {
  // The loopback interface's hardware address is all zeros.
  ASSERT_EQ(WriteFirstNetworkCard(AgentMac{}), ERROR_SUCCESS);
  EXPECT_EQ(CardName(), L"lo");
  // No interface carries this one (a locally administered address): the
  // terminal names no card, also when it named one before.
  ASSERT_EQ(WriteFirstNetworkCard(AgentMac{0x02, 0xA4, 0x12, 0xFE, 0xED, 0x01}), ERROR_SUCCESS);
  EXPECT_EQ(CardName(), L"<none>");
}

TEST_F(TerminalRestartState, ProgramsOfTheTerminalSeeItsDiskAsDriveC) {
  ASSERT_TRUE(LinkDriveCToDisk(m_options));
  ASSERT_TRUE(LinkDriveCToDisk(m_options)) << "a second start keeps the link";
  // The server wrote the pause file through the agent; a program of the
  // terminal reads it by its name on drive C:.
  std::ofstream(m_temp.path() / "pause.ini") << "[SERVER]\r\nPID=42\r\n";
  EXPECT_EQ(tolmira::profile::read_string(L"c:\\Pause.ini", L"SERVER", L"PID"), L"42");

  // A link that leads elsewhere is made anew; a folder of the disk of that
  // name is left as it is, and said.
  fs::remove(m_temp.path() / "drives" / "c");
  fs::create_directory_symlink("/", m_temp.path() / "drives" / "c");
  ASSERT_TRUE(LinkDriveCToDisk(m_options));
  EXPECT_EQ(fs::read_symlink(m_temp.path() / "drives" / "c"), fs::path(".."));
  fs::remove(m_temp.path() / "drives" / "c");
  fs::create_directories(m_temp.path() / "drives" / "c");
  EXPECT_FALSE(LinkDriveCToDisk(m_options));
}

}  // namespace
