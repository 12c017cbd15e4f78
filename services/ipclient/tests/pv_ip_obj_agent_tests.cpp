// PV_IP_Obj against the real terminal agent on loopback, in both protocol
// versions.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>

#include "platform/base/win_types.h"
#include "platform/net/address.h"
#include "platform/net/socket/tcp.h"
#include "platform/text/text.h"
#include "protocol/agent/agent_codes.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/remote/pv_ip_obj.h"
#include "testing/agent/agent_process.h"
#include "testing/temp_root.h"

namespace {

namespace fs = std::filesystem;
using tolmira::net::kLoopback;

// The MAC every agent here is started with; connects that name it must give the same text back,
// and MacThatDiffersIsRejected changes only its last digit.
constexpr const char* kMac = "0010A412ABCD";

// A temporary platform root (the agent keeps the terminal's registry there)
// and a folder for the terminal's disk.
class AgentTest : public ::testing::Test {
 protected:
  // m_root is declared before m_disk, so it is built first and m_disk can be made from its path;
  // reordering the two members would read an unbuilt m_root.
  AgentTest() : m_disk(m_root.path() / "disk") { fs::create_directories(m_disk); }

  // Each terminal of a test has a disk of its own.
  std::vector<std::string> Options(const char* version, const char* os, const char* vendor = "17") const {
    // A folder per version and OS, e.g. "3" and "XP" give m_disk/3XP, so each terminal of a test
    // has its own disk and later checks can find it by that name.
    const fs::path disk = m_disk / (std::string(version) + os);
    fs::create_directories(disk);
    // The vendor defaults to "17"; RegistryValueThroughTheVersion3Request passes "23" to see it
    // come back from the registry.
    return {"--mac", kMac, "--vendor", vendor, "--os", os, "--version", version, "--root", disk.string()};
  }

  tolmira::testing::TempRoot m_root;
  fs::path m_disk;
};

// What the handshake should learn about one kind of terminal: protocol, OS kind and vendor as the
// object reports them.
struct Terminal {
  const char* version;
  const char* os;
  std::uint32_t protocol;
  std::int32_t osKind;
  std::int32_t vendor;
};

TEST_F(AgentTest, HandshakeLearnsTheTerminalInBothVersions) {
  const Terminal terminals[] = {
      {"3", "LX", kAgentProtocolVersion3, AGENT_OS_LX, 17},
      {"3", "XP", kAgentProtocolVersion3, AGENT_OS_XP, 17},
      // A version-2 terminal of the NT family names its vendor in its
      // registry; one of another kind has none.
      {"2", "NT", kAgentProtocolVersion2, AGENT_OS_NT, 17},
      {"2", "LX", kAgentProtocolVersion2, AGENT_OS_LX, 0},
      {"2", "CE", kAgentProtocolVersion2, AGENT_OS_CE, 0},
  };
  // Each kind gets an agent of its own, and SetAgentPort must point the object at that agent's
  // port before it connects.
  for (const Terminal& t : terminals) {
    SCOPED_TRACE(std::string(t.version) + " " + t.os);
    AgentProcess agent(Options(t.version, t.os));
    SetAgentPort(agent.Port());
    PV_IP_Obj object;
    wchar_t mac[kMacTextChars] = {};
    // With no MAC given, the object accepts the terminal and writes the MAC it learnt into mac.
    ASSERT_EQ(object.PivoConnect(kLoopback, nullptr, mac), 0);
    EXPECT_STREQ(mac, L"0010A412ABCD");
    EXPECT_EQ(object.GetProtocolVersion(), t.protocol);
    EXPECT_EQ(object.GetOsKind(), t.osKind);
    EXPECT_EQ(object.GetVendorId(), t.vendor);
    // Room for the two-letter OS name and its terminator.
    wchar_t os[3];
    EXPECT_EQ(object.PivoGetOS(os, 3), 0);
    EXPECT_EQ(tolmira::text::narrow(os), t.os);
    // The export that the version-2 handshake made is gone again.
    EXPECT_FALSE(fs::exists(m_disk / (std::string(t.version) + t.os) / "export.reg"));

    // The same object connects again with what it learnt.
    EXPECT_EQ(object.PivoDisconnect(), 0);
    // The MAC is now given in lower case and still matches.
    EXPECT_EQ(object.PivoConnect(kLoopback, L"0010a412abcd", nullptr), 0);
    EXPECT_EQ(object.GetProtocolVersion(), t.protocol);
    EXPECT_EQ(object.PivoDisconnect(), 0);
    // Stop returns the agent's exit status, 0 when it ended cleanly.
    EXPECT_EQ(agent.Stop(), 0) << "the agent ends cleanly on SIGTERM";
  }
}

// Both protocol versions turn away a named MAC that is not the terminal's, and the object stays
// disconnected.
TEST_F(AgentTest, MacThatDiffersIsRejected) {
  for (const char* version : {"3", "2"}) {
    AgentProcess agent(Options(version, "NT"));
    SetAgentPort(agent.Port());
    PV_IP_Obj object;
    EXPECT_EQ(object.PivoConnect(kLoopback, L"0010A412ABCE", nullptr), PIVO_CONNECT_MAC_DIFFERS) << version;
    EXPECT_FALSE(object.IsConnected());
  }
}

TEST_F(AgentTest, AgentRefusesAServerItDoesNotServe) {
  std::vector<std::string> options = Options("3", "NT");
  options.insert(options.end(), {"--allow-server", "10.9.9.9"});
  AgentProcess agent(options);
  SetAgentPort(agent.Port());
  PV_IP_Obj object;
  wchar_t mac[kMacTextChars];
  EXPECT_EQ(object.PivoConnect(kLoopback, nullptr, mac), PIVO_CONNECT_REFUSED);
  EXPECT_FALSE(object.IsConnected());
}

// With the agent gone nothing answers, so connect reports PIVO_CONNECT_FAILED, not
// PIVO_CONNECT_REFUSED.
TEST_F(AgentTest, StoppedAgentCannotBeReached) {
  AgentProcess agent(Options("3", "NT"));
  SetAgentPort(agent.Port());
  EXPECT_EQ(agent.Stop(), 0);
  PV_IP_Obj object;
  wchar_t mac[kMacTextChars];
  EXPECT_EQ(object.PivoConnect(kLoopback, nullptr, mac), PIVO_CONNECT_FAILED);
}

TEST_F(AgentTest, FileRequestsStayOnTheTerminalsDisk) {
  AgentProcess agent(Options("3", "NT"));
  const fs::path disk = m_disk / "3NT";
  std::ofstream(disk / "Note.TXT") << "x";
  std::ofstream(m_disk / "outside.txt") << "x";
  SetAgentPort(agent.Port());
  PV_IP_Obj object;
  ASSERT_EQ(object.PivoConnect(kLoopback, L"0010A412ABCD", nullptr), 0);

  // Both a path that climbs out with ".." and a drive other than C are denied, and the file
  // outside the disk stays.
  EXPECT_EQ(object.PivoDeleteFile(L"c:\\..\\outside.txt"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(object.PivoDeleteFile(L"d:\\note.txt"), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(fs::exists(m_disk / "outside.txt"));
  // Names match without regard to case: C:\NOTE.txt deletes Note.TXT, and a second delete finds
  // nothing.
  EXPECT_EQ(object.PivoDeleteFile(L"C:\\NOTE.txt"), 0);
  EXPECT_FALSE(fs::exists(disk / "Note.TXT"));
  EXPECT_EQ(object.PivoDeleteFile(L"C:\\NOTE.txt"), ERROR_FILE_NOT_FOUND);

  wchar_t value[kAgentPayloadSize] = {};
  // The variable name "os" in lower case still finds Windows_NT; PATH is not among the terminal's
  // variables.
  EXPECT_EQ(object.PivoGetEnvVar(L"os", value, kAgentPayloadSize), 0);
  EXPECT_STREQ(value, L"Windows_NT");
  EXPECT_EQ(object.PivoGetEnvVar(L"PATH", value, kAgentPayloadSize), ERROR_ENVVAR_NOT_FOUND);
}

// The vendor "23" given at start is read back as the VendorID value; a value that is not there
// gives -5.
TEST_F(AgentTest, RegistryValueThroughTheVersion3Request) {
  AgentProcess agent(Options("3", "XP", "23"));
  SetAgentPort(agent.Port());
  PV_IP_Obj object;
  ASSERT_EQ(object.PivoConnect(kLoopback, L"0010A412ABCD", nullptr), 0);
  wchar_t value[kAgentPayloadSize] = {};
  EXPECT_EQ(object.PivoGetRegVal(L"HKEY_LOCAL_MACHINE\\Software\\Tolmira", L"VendorID", 1, value,
                                 kAgentPayloadSize), 0);
  EXPECT_STREQ(value, L"23");
  EXPECT_EQ(object.PivoGetRegVal(L"HKEY_LOCAL_MACHINE\\Software\\Tolmira", L"Missing", 1, value,
                                 kAgentPayloadSize), -5);
}

}  // namespace
