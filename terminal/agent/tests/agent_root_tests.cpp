// The agent keeps its terminal's registry under its own --root: agents on a
// machine that runs the server leave the server's registry alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "protocol/agent/agent_codes.h"
#include "protocol/agent/agent_packet.h"
#include "testing/agent/agent_process.h"
#include "testing/temp_root.h"

namespace {

namespace fs = std::filesystem;
namespace reg = tolmira::registry;

std::wstring TerminalValue(const std::wstring& name) {
  std::wstring value;
  if (reg::read_string(reg::HKEY_LOCAL_MACHINE, L"Software\\Tolmira", name, value) != ERROR_SUCCESS) return L"<missing>";
  return value;
}

TEST(AgentRootTest, TwoAgentsKeepTheirRegistriesUnderTheirOwnRoots) {
  tolmira::testing::TempRoot server;
  ASSERT_EQ(reg::write_string(reg::HKEY_LOCAL_MACHINE, L"Software\\Tolmira", L"BaseDir", L"/srv/base"), ERROR_SUCCESS);
  const fs::path disks[] = {server.path() / "terminal1", server.path() / "terminal2"};
  std::vector<std::unique_ptr<AgentProcess>> agents;
  for (int i = 0; i < 2; ++i) {
    fs::create_directories(disks[i]);
    std::ofstream(disks[i] / "site.reg", std::ios::binary)
        << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Tolmira]\r\n\"Site\"=\"terminal" << i + 1 << "\"\r\n";
    agents.push_back(std::make_unique<AgentProcess>(std::vector<std::string>{
        "--mac", "0010A41200" + std::to_string(i + 1) + "0", "--vendor", std::to_string(17 + i), "--os", "XP",
        "--version", "3", "--root", disks[i].string()}));
    AGENT_PACKET merge;
    merge.command = AGENT_MERGE_REGISTRY_FILE;
    ASSERT_TRUE(SetPayloadTexts(merge, {"c:\\site.reg"}));
    const auto reply = AgentRequest(agents.back()->Port(), merge);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 0);
  }

  // The server's settings are as the server left them.
  EXPECT_EQ(TerminalValue(L"BaseDir"), L"/srv/base");
  EXPECT_EQ(TerminalValue(L"VendorID"), L"<missing>");
  EXPECT_EQ(TerminalValue(L"Site"), L"<missing>");
  // Each terminal's registry holds its own identity and what was merged.
  for (int i = 0; i < 2; ++i) {
    tolmira::testing::RootInUse terminal(disks[i]);
    EXPECT_EQ(TerminalValue(L"VendorID"), std::to_wstring(17 + i));
    EXPECT_EQ(TerminalValue(L"Site"), L"terminal" + std::to_wstring(i + 1));
    EXPECT_EQ(TerminalValue(L"BaseDir"), L"<missing>");
  }
}

}  // namespace
