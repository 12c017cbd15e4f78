// Remote operations against scripted peers, for what a real agent does not
// show: the exact requests, delegated transfers, failing and silent agents,
// and objects that are not connected.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/net/address.h"
#include "protocol/agent/agent_codes.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/remote/pv_ip_obj.h"
#include "services/ipclient/tests/fake_agent_peer.h"
#include "testing/temp_root.h"

namespace {

namespace fs = std::filesystem;
using tolmira::net::kLoopback;

// Checks the requests PV_IP_Obj sends and how it reads their replies, using FakeAgentPeer scripts.
// Version3Terminal builds scripts that complete a version-3 handshake and hand each later request
// to a test lambda until the object closes. The lambdas record requests and shape replies, and the
// tests compare each request's command, argument, count and payload texts afterwards. Library-wide
// settings, such as the delivery type and the global FTP credentials, are set before the calls
// that read them. A version-2 peer checks block-wise sending, and the last test pins the code that
// each operation returns on an object that was never connected.
const AgentMac kMac = {0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD};

// Collects the first `count` payload texts of a packet by index, so a request's strings compare as
// one vector.
std::vector<std::string> PayloadTexts(const AGENT_PACKET& packet, std::size_t count) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < count; ++i) texts.push_back(PayloadText(packet, i));
  return texts;
}

// Answers the handshake of a version-3 terminal of `osKind`, then hands
// every request to `answer` until the server closes.
FakeAgentPeer::Script Version3Terminal(std::function<void(FakeAgentPeer&, AGENT_PACKET&)> answer,
                                       std::int32_t osKind = AGENT_OS_NT) {
  // The handshake reply gives vendor id 5 and the MAC the tests expect. A request with command 0
  // means the server has closed, and it ends the loop.
  return [answer, osKind](FakeAgentPeer& peer) {
    peer.Receive(kAgentPacketSize);
    peer.Reply(Version3HandshakeReply(5, kMac, osKind), AgentLayout::version3);
    for (;;) {
      AGENT_PACKET request = peer.ReceiveRequest(AgentLayout::version3);
      if (request.command == 0) break;
      answer(peer, request);
    }
    peer.Close();
  };
}

TEST(ScriptedOps, DelegatedSendCarriesTheObjectsCredentials) {
  tolmira::testing::TempRoot root;
  SetDeliveryType(L"FTP");
  SetGlobalFTPServer(L"global.example");
  SetGlobalFTPUID(L"globaluser");
  SetGlobalFTPPWD(L"globalpass");
  std::vector<AGENT_PACKET> requests;
  FakeAgentPeer peer(Version3Terminal([&](FakeAgentPeer& p, AGENT_PACKET& request) {
    requests.push_back(request);
    AGENT_PACKET reply = request;
    // Only the send fails, with 550 and a message text; every other request succeeds.
    reply.status = request.command == AGENT_SEND_FILE ? 550 : 0;
    SetPayloadTexts(reply, {"550 Permission denied"});
    p.Reply(reply, AgentLayout::version3);
  }));
  PV_IP_Obj object;
  ASSERT_EQ(object.PivoConnect(kLoopback, L"0010A412ABCD", nullptr), 0);
  // SetFileTransferInfo returns false, yet the recorded send request carries these credentials.
  EXPECT_FALSE(object.SetFileTransferInfo(L"repo.example", L"repouser", L"repopass"));

  const fs::path local = root.path() / "pkg.bin";
  std::ofstream(local) << std::string(10240, 'x');
  // A delegated send returns the agent's status, and GetErrorStatus gives the reply's first
  // payload text.
  EXPECT_EQ(object.PivoSendFile(L"pkg\\pkg.bin", L"C:\\pkg.bin", local.wstring().c_str()), 550);
  EXPECT_EQ(object.GetErrorStatus(), L"550 Permission denied");
  // A fetch always uses the library's settings.
  EXPECT_EQ(object.PivoGetFile(L"C:\\log.txt", L"logs\\log.txt"), 0);
  // A local copy that is a folder sends nothing.
  EXPECT_EQ(object.PivoSendFile(L"pkg", L"C:\\pkg", root.path().wstring().c_str()), -6);
  object.PivoDisconnect();

  // Only two requests arrive: the folder send gave -6 without reaching the agent.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].command, AGENT_SEND_FILE);
  // The six texts are the delivery type, server, user and password, then the call's two paths in
  // the order given; the send carries the object's credentials.
  EXPECT_EQ(PayloadTexts(requests[0], 6), (std::vector<std::string>{"FTP", "repo.example", "repouser", "repopass",
                                                                     "pkg\\pkg.bin", "C:\\pkg.bin"}));
  EXPECT_EQ(requests[1].command, AGENT_GET_FILE);
  // The fetch carries the global settings instead.
  EXPECT_EQ(PayloadTexts(requests[1], 6), (std::vector<std::string>{"FTP", "global.example", "globaluser",
                                                                     "globalpass", "C:\\log.txt", "logs\\log.txt"}));
}

TEST(ScriptedOps, SetProfileTriesSixTimesAndGivesTheLastStatus) {
  int attempts = 0;
  FakeAgentPeer peer(Version3Terminal([&](FakeAgentPeer& p, AGENT_PACKET& request) {
    AGENT_PACKET reply = request;
    // Each attempt fails with the next status from 10 upward, so the result shows which attempt's
    // status came back.
    reply.status = 10 + attempts++;
    p.Reply(reply, AgentLayout::version3);
  }));
  PV_IP_Obj object;
  ASSERT_EQ(object.PivoConnect(kLoopback, L"0010A412ABCD", nullptr), 0);
  // PivoSetProfile retries a failing request six times in all and returns the last status, 15.
  EXPECT_EQ(object.PivoSetProfile(L"s", L"k", L"c:\\f.ini", L"v"), 15);
  object.PivoDisconnect();
  EXPECT_EQ(attempts, 6);
}

TEST(ScriptedOps, NetworkSettingsAreTakenEvenFromAFailedReply) {
  FakeAgentPeer peer(Version3Terminal([](FakeAgentPeer& p, AGENT_PACKET& request) {
    AGENT_PACKET reply = request;
    reply.status = 31;
    SetPayloadTexts(reply, {"dhcp", "mask", "dns1", "dns2", "wins1", "wins2"});
    p.Reply(reply, AgentLayout::version3);
  }));
  PV_IP_Obj object;
  ASSERT_EQ(object.PivoConnect(kLoopback, L"0010A412ABCD", nullptr), 0);
  wchar_t outs[6][kPivoTextChars] = {};
  // Status 31 means failure, yet the six texts are still copied to the outputs and 31 is returned.
  EXPECT_EQ(object.PivoGetNetwork(L"10.1.1.1", outs[0], outs[1], outs[2], outs[3], outs[4], outs[5]), 31);
  EXPECT_STREQ(outs[0], L"dhcp");
  EXPECT_STREQ(outs[5], L"wins2");
}

TEST(ScriptedOps, RequestFieldsOfTheSimpleOperations) {
  std::vector<AGENT_PACKET> requests;
  FakeAgentPeer peer(Version3Terminal([&](FakeAgentPeer& p, AGENT_PACKET& request) {
    requests.push_back(request);
    AGENT_PACKET reply = request;
    // Every reply carries argument 7. PivoQueryUser returns it as the user's answer, while the
    // other calls return the status 0.
    reply.argument = 7;
    // Count 0x00FF003F puts 0x3F in its low 16 bits and 0xFF in its high 16 bits, which become
    // second and third below.
    if (request.command == AGENT_DRIVE_GEOMETRY) reply.count = static_cast<std::int32_t>(0x00FF003Fu);
    p.Reply(reply, AgentLayout::version3);
  }));
  PV_IP_Obj object;
  ASSERT_EQ(object.PivoConnect(kLoopback, L"0010A412ABCD", nullptr), 0);
  // The reboot flags go to argument and count in order, so (true, false) sends 1 and 0.
  EXPECT_EQ(object.PivoRebootTarget(true, false), 0);
  EXPECT_EQ(object.PivoRebootTarget(false, true), 0);
  EXPECT_EQ(object.PivoQueryUser(2, 30), 7) << "the user's answer";
  EXPECT_EQ(object.PivoMergeReg(L"c:\\m.reg", 1), 0);
  EXPECT_EQ(object.PivoMergeUserReg(L"c:\\m.reg", L"u", 5), 0);
  EXPECT_EQ(object.PivoSetAttribs(L"c:\\f", true, false), 0);
  EXPECT_EQ(object.PivoLockDrive(L'D'), 0);
  EXPECT_EQ(object.PivoExecOnClient(L"setup.exe /q"), 0);
  int first = 0, second = 0, third = 0;
  EXPECT_EQ(object.PivoGetDriveGeo(L'C', &first, &second, &third), 0);
  EXPECT_EQ(object.PivoSetSystemTime(), 0);
  object.PivoDisconnect();

  // Ten calls produce ten requests; the table covers the first nine, and the clock request is
  // checked on its own.
  ASSERT_EQ(requests.size(), 10u);
  struct Expected {
    std::int32_t command, argument, count;
  };
  // Both merge calls send count 30 whatever number was passed, and PivoMergeUserReg sends argument
  // 0 although 5 was passed. PivoExecOnClient goes out as AGENT_HANDSHAKE_EXECUTE with argument 7,
  // and PivoQueryUser passes its two numbers straight through.
  const Expected expected[] = {
      {AGENT_REBOOT, 1, 0},         {AGENT_REBOOT, 0, 1},        {AGENT_QUERY_USER, 2, 30},
      {AGENT_MERGE_REGISTRY_FILE, 1, 30}, {AGENT_MERGE_USER_REGISTRY_FILE, 0, 30}, {AGENT_SET_ATTRIBUTES, 1, 0},
      {AGENT_LOCK_DRIVE, 'D', 0}, {AGENT_HANDSHAKE_EXECUTE, 7, 0}, {AGENT_DRIVE_GEOMETRY, 'C', 0},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(requests[i].command, expected[i].command);
    EXPECT_EQ(requests[i].argument, expected[i].argument);
    EXPECT_EQ(requests[i].count, expected[i].count);
  }
  // The 16-bit halves at offsets 6, 8 and 10 of the reply.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0x3F);
  EXPECT_EQ(third, 0xFF);
  // The clock: a SYSTEMTIME of the current UTC year.
  const AGENT_PACKET& time = requests[9];
  EXPECT_EQ(time.command, AGENT_SET_SYSTEM_TIME);
  // The first two payload bytes, read little-endian, are the SYSTEMTIME year field.
  EXPECT_GE(time.payload[0] | (time.payload[1] << 8), 2024);
}

TEST(ScriptedOps, Version2SendOfTwoFullBlocksEndsWithAnEmptyOne) {
  tolmira::testing::TempRoot root;
  std::vector<AGENT_PACKET> blocks;
  FakeAgentPeer peer([&](FakeAgentPeer& p) {
    p.Receive(kAgentPacketSize);
    AGENT_PACKET handshake;
    handshake.command = AGENT_HANDSHAKE_EXECUTE;
    std::fill_n(handshake.payload.begin(), 4, std::uint8_t{0xFF});
    p.Reply(handshake, AgentLayout::version2);
    // A terminal that tells nothing of itself; it takes every block.
    for (;;) {
      AGENT_PACKET request = p.ReceiveRequest(AgentLayout::version2);
      if (request.command == 0) break;
      if (request.command == AGENT_SEND_CHUNK) blocks.push_back(request);
      AGENT_PACKET reply = request;
      // Chunks always succeed and every other request fails with 1, so only the chunk path decides
      // the result.
      reply.status = request.command == AGENT_SEND_CHUNK ? 0 : 1;
      p.Reply(reply, AgentLayout::version2);
    }
    p.Close();
  });
  PV_IP_Obj object;
  wchar_t mac[kMacTextChars] = {};
  ASSERT_EQ(object.PivoConnect(kLoopback, nullptr, mac), 0);
  const fs::path file = root.path() / "k.bin";
  // 1024 bytes fill exactly two 512-byte blocks.
  std::ofstream(file) << std::string(1024, 'k');
  // On version 2 the first argument is the local file and the third is null, and the object sends
  // the data itself in chunks.
  EXPECT_EQ(object.PivoSendFile(file.wstring().c_str(), L"C:\\k.bin", nullptr), 0);
  object.PivoDisconnect();

  // Block 0 names the target path, and blocks 1 and 2 carry 512 bytes each. Block 3 has count 0
  // and marks the end, because the data filled the last block exactly.
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0].argument, 0);
  EXPECT_EQ(PayloadText(blocks[0]), "C:\\k.bin");
  for (std::int32_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(blocks[i].argument, i);
    EXPECT_EQ(blocks[i].count, i < 3 ? 512 : 0);
  }
}

TEST(ScriptedOps, ObjectThatIsNotConnected) {
  PV_IP_Obj object;
  // A 600-character path makes PivoGetFileVersion give -4 rather than the code for not connected.
  const std::wstring longPath(600, L'x');
  wchar_t out[kPivoTextChars] = {};
  int number = 0;
  const std::uint32_t dword = 1;
  struct Case {
    const char* name;
    int result;
    int expected;
  };
  // The calls run in order while the table is built. Six give -1, but PivoGetNumDrives gives 1,
  // PivoGetFileVersion -4 for the long path and PivoSetRegVal -7.
  const Case cases[] = {
      {"number of drives", object.PivoGetNumDrives(&number), 1},
      {"file version, long path", object.PivoGetFileVersion(longPath.c_str(), out, kPivoTextChars), -4},
      {"set registry value", object.PivoSetRegVal(L"k", L"v", 4, &dword), -7},
      {"delete dir", object.PivoDeleteDir(L"c:\\d"), -1},
      {"send file", object.PivoSendFile(L"a", L"b", nullptr), -1},
      {"get file", object.PivoGetFile(L"a", L"b"), -1},
      {"client info", object.PivoSetClientInfo(L"\"a\"", L"x.scr", out, kPivoTextChars), -1},
      {"reboot", object.PivoRebootTarget(false, false), -1},
      {"user name", object.PivoGetUsername(out), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

}  // namespace
