// Requests and replies of a connected PV_IP_Obj against scripted peers:
// replies that come late, answer another request, break off, or never come.

#include <gtest/gtest.h>

#include <future>

#include "platform/base/win_types.h"
#include "platform/net/address.h"
#include "protocol/agent/agent_codes.h"
#include "services/ipclient/remote/pv_ip_obj.h"
#include "services/ipclient/tests/fake_agent_peer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using tolmira::net::kLoopback;

// Must agree with the MAC text that each test passes to PivoConnect, or the handshake would be
// turned away.
const AgentMac kMac = {0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD};

// Gives tests the exchange itself, with waits shorter than any command's.
class ExchangeProbe : public PV_IP_Obj {
 public:
  using PV_IP_Obj::Request;
  // The request that Request sends is built in this packet, and the reply is read from it
  // afterwards.
  AGENT_PACKET& Packet() { return m_packet; }
};

// Reads the handshake request whole and answers in the layout asked for; the version-2 answer is a
// plain handshake reply with its first four payload bytes 0xFF, after which the object speaks
// version 2, as Version2RequestsUseTheShortLayout shows.
void AnswerHandshake(FakeAgentPeer& peer, AgentLayout layout) {
  peer.Receive(kAgentPacketSize);
  if (layout == AgentLayout::version3) {
    peer.Reply(Version3HandshakeReply(5, kMac, AGENT_OS_NT), AgentLayout::version3);
  } else {
    AGENT_PACKET reply;
    reply.command = AGENT_HANDSHAKE_EXECUTE;
    std::fill_n(reply.payload.begin(), 4, std::uint8_t{0xFF});
    peer.Reply(reply, AgentLayout::version2);
  }
}

// Starts from a copy of the request, so the command and any other field echo it; only the status
// and the first payload text change.
AGENT_PACKET ReplyWith(const AGENT_PACKET& request, std::int32_t status, const std::string& text) {
  AGENT_PACKET reply = request;
  reply.status = status;
  SetPayloadTexts(reply, {text});
  return reply;
}

// The peer first answers with a reply for AGENT_USER_NAME; the object has to pass over it and take
// the second reply, whose command matches its request.
TEST(Exchange, ReplyToAnotherRequestIsNotTakenAsTheAnswer) {
  FakeAgentPeer peer([](FakeAgentPeer& p) {
    AnswerHandshake(p, AgentLayout::version3);
    const AGENT_PACKET request = p.ReceiveRequest(AgentLayout::version3);
    AGENT_PACKET other = ReplyWith(request, 0, "WRONG");
    other.command = AGENT_USER_NAME;
    p.Reply(other, AgentLayout::version3);
    p.Reply(ReplyWith(request, 0, "Windows_NT"), AgentLayout::version3);
    p.CloseAfterServer();
  });
  PV_IP_Obj object;
  ASSERT_EQ(object.PivoConnect(kLoopback, L"0010A412ABCD", nullptr), 0);
  wchar_t value[kAgentPayloadSize] = {};
  EXPECT_EQ(object.PivoGetEnvVar(L"OS", value, kAgentPayloadSize), 0);
  EXPECT_STREQ(value, L"Windows_NT");
}

// The two promises fix the order: the late reply is sent only after Request(1) has given up, and
// the second request waits until that reply is in the stream, so the object must drop it and not
// take it as the second answer.
TEST(Exchange, LateReplyCountsAsNone) {
  std::promise<void> firstTimedOut;
  std::promise<void> lateReplySent;
  FakeAgentPeer peer([&](FakeAgentPeer& p) {
    AnswerHandshake(p, AgentLayout::version3);
    const AGENT_PACKET first = p.ReceiveRequest(AgentLayout::version3);
    firstTimedOut.get_future().wait();
    p.Reply(ReplyWith(first, 0, "late"), AgentLayout::version3);
    lateReplySent.set_value();
    const AGENT_PACKET second = p.ReceiveRequest(AgentLayout::version3);
    p.Reply(ReplyWith(second, 0, "second"), AgentLayout::version3);
    p.CloseAfterServer();
  });
  ExchangeProbe object;
  ASSERT_EQ(object.PivoConnect(kLoopback, L"0010A412ABCD", nullptr), 0);
  // Request sends whatever the packet holds, so the command is set by hand.
  object.Packet().command = AGENT_ENVIRONMENT_VARIABLE;
  // A one-second wait that the peer outlasts, so -1 means no reply in time.
  EXPECT_EQ(object.Request(1), -1);
  firstTimedOut.set_value();
  lateReplySent.get_future().wait();
  EXPECT_EQ(object.Request(kTransactSeconds), 0);
  EXPECT_EQ(PayloadText(object.Packet()), "second");
}

// The peer sends the first 100 bytes of a reply and closes; a cut-off packet counts as no reply at
// all.
TEST(Exchange, ConnectionEndingMidReplyIsNoReply) {
  FakeAgentPeer peer([](FakeAgentPeer& p) {
    AnswerHandshake(p, AgentLayout::version3);
    const AGENT_PACKET request = p.ReceiveRequest(AgentLayout::version3);
    Bytes part = EncodeAgentPacket(ReplyWith(request, 0, "cut"), AgentLayout::version3);
    part.resize(100);
    p.Send(part);
    p.Close();
  });
  PV_IP_Obj object;
  ASSERT_EQ(object.PivoConnect(kLoopback, L"0010A412ABCD", nullptr), 0);
  wchar_t value[kAgentPayloadSize] = L"untouched";
  EXPECT_EQ(object.PivoGetEnvVar(L"OS", value, kAgentPayloadSize), PIVO_NO_REPLY);
  // The target buffer is written only from a whole reply.
  EXPECT_STREQ(value, L"untouched");
}

// The peer holds the connection open and silent until testDone, so only ShutDown, called from
// another thread once the request has reached the peer, can end the wait.
TEST(Exchange, ShutDownEndsAWaitAtOnce) {
  std::promise<void> requestSeen;
  std::promise<void> testDone;
  FakeAgentPeer peer([&](FakeAgentPeer& p) {
    AnswerHandshake(p, AgentLayout::version3);
    p.ReceiveRequest(AgentLayout::version3);
    requestSeen.set_value();
    testDone.get_future().wait();
  });
  PV_IP_Obj object;
  ASSERT_EQ(object.PivoConnect(kLoopback, L"0010A412ABCD", nullptr), 0);
  std::thread stopper([&] {
    requestSeen.get_future().wait();
    object.ShutDown();
  });
  EXPECT_EQ(object.PivoDeleteFile(L"c:\\x"), PIVO_NO_REPLY);
  stopper.join();
  // The flag stays: later waits end at once too.
  EXPECT_EQ(object.PivoDeleteFile(L"c:\\y"), PIVO_NO_REPLY);
  // Lets the peer thread end so its destructor can finish.
  testDone.set_value();
}

// A status other than 0 in the reply becomes the result as it stands, and the reply's text is not
// copied into the target.
TEST(Exchange, AgentStatusIsTheResultAndLeavesTheTargetUntouched) {
  FakeAgentPeer peer([](FakeAgentPeer& p) {
    AnswerHandshake(p, AgentLayout::version3);
    for (std::int32_t status : {ERROR_ENVVAR_NOT_FOUND, std::int32_t{AGENT_REFUSED}}) {
      const AGENT_PACKET request = p.ReceiveRequest(AgentLayout::version3);
      p.Reply(ReplyWith(request, status, "ignored"), AgentLayout::version3);
    }
    p.CloseAfterServer();
  });
  PV_IP_Obj object;
  ASSERT_EQ(object.PivoConnect(kLoopback, L"0010A412ABCD", nullptr), 0);
  wchar_t value[kAgentPayloadSize] = L"untouched";
  EXPECT_EQ(object.PivoGetEnvVar(L"NOPE", value, kAgentPayloadSize), ERROR_ENVVAR_NOT_FOUND);
  EXPECT_EQ(object.PivoGetEnvVar(L"NOPE", value, kAgentPayloadSize), AGENT_REFUSED);
  EXPECT_STREQ(value, L"untouched");
}

// The peer reads exactly one request and checks that it is the last, fitting one, so any argument
// that did not fit and was sent anyway would show up here.
TEST(Exchange, ArgumentsThatDoNotFitAreNeverSent) {
  FakeAgentPeer peer([](FakeAgentPeer& p) {
    AnswerHandshake(p, AgentLayout::version3);
    // The only request that arrives is the one that fits.
    const AGENT_PACKET request = p.ReceiveRequest(AgentLayout::version3);
    EXPECT_EQ(PayloadText(request), "c:\\fits");
    p.Reply(ReplyWith(request, 0, ""), AgentLayout::version3);
    p.CloseAfterServer();
  });
  PV_IP_Obj object;
  ASSERT_EQ(object.PivoConnect(kLoopback, L"0010A412ABCD", nullptr), 0);
  const std::wstring tooLong(512, L'a');
  wchar_t value[kAgentPayloadSize];
  EXPECT_EQ(object.PivoDeleteFile(tooLong.c_str()), PIVO_TOO_LONG);
  EXPECT_EQ(object.PivoGetEnvVar(tooLong.c_str(), value, kAgentPayloadSize), PIVO_TOO_LONG);
  // A target of 511 characters is refused with -4 before anything is asked.
  EXPECT_EQ(object.PivoGetEnvVar(L"OS", value, 511), -4);
  EXPECT_EQ(object.PivoGetProfile(L"s", L"k", tooLong.c_str(), value, kAgentPayloadSize), PIVO_TOO_LONG);
  // For the profile too, a target of 100 characters is too small and gives -4.
  EXPECT_EQ(object.PivoGetProfile(L"s", L"k", L"f", value, 100), -4);
  EXPECT_EQ(object.PivoDeleteFile(L"c:\\fits"), 0);
}

TEST(Exchange, Version2RequestsUseTheShortLayout) {
  FakeAgentPeer peer([](FakeAgentPeer& p) {
    AnswerHandshake(p, AgentLayout::version2);
    // The version-2 handshake asks the OS, the registry and machine.ver.
    for (;;) {
      // An empty read means the object closed the connection, which ends the peer's loop.
      const Bytes bytes = p.Receive(kAgentPacketSizeV2);
      if (bytes.empty()) break;
      const AGENT_PACKET request = *DecodeAgentPacket(bytes, AgentLayout::version2);
      // The byte at the version-2 payload offset is the first payload byte, which confirms the
      // short layout was used on the wire.
      EXPECT_EQ(bytes[kAgentPayloadOffsetV2], request.payload[0]);
      std::string answer;
      if (request.command == AGENT_ENVIRONMENT_VARIABLE) answer = "Windows_NT";
      // The vendor the object reports, 42 here, comes from the export.reg answer, and the MAC from
      // machine.ver.
      if (request.command == AGENT_GET_PROFILE && PayloadText(request, 2) == "c:\\export.reg") answer = "42";
      if (request.command == AGENT_GET_PROFILE && PayloadText(request, 2) == "c:\\machine.ver") answer = "0010A412ABCD";
      p.Reply(ReplyWith(request, 0, answer), AgentLayout::version2);
    }
    p.Close();
  });
  PV_IP_Obj object;
  wchar_t mac[kMacTextChars];
  ASSERT_EQ(object.PivoConnect(kLoopback, nullptr, mac), 0);
  EXPECT_EQ(object.GetProtocolVersion(), kAgentProtocolVersion2);
  EXPECT_EQ(object.GetOsKind(), AGENT_OS_NT);
  EXPECT_EQ(object.GetVendorId(), 42);
  EXPECT_STREQ(mac, L"0010A412ABCD");
  wchar_t os[3];
  EXPECT_EQ(object.PivoGetOS(os, 3), 0);
  EXPECT_STREQ(os, L"NT");
  // A buffer of 2 has no room for two letters and a terminator, so -1.
  EXPECT_EQ(object.PivoGetOS(os, 2), -1);
}

TEST(Exchange, DisconnectedObjectRefusesOperations) {
  PV_IP_Obj object;
  wchar_t value[kAgentPayloadSize];
  EXPECT_EQ(object.PivoDisconnect(), -1);
  EXPECT_EQ(object.PivoDeleteFile(L"c:\\x"), PIVO_NOT_CONNECTED);
  EXPECT_EQ(object.PivoGetEnvVar(L"OS", value, kAgentPayloadSize), PIVO_NOT_CONNECTED);
  EXPECT_EQ(object.PivoGetProfile(L"s", L"k", L"f", value, kAgentPayloadSize), PIVO_NOT_CONNECTED);
  EXPECT_EQ(object.PivoExportReg(L"c:\\export.reg", L"HKEY_LOCAL_MACHINE"), PIVO_NOT_CONNECTED);
  EXPECT_EQ(object.PivoGetRegVal(L"k", L"v", 1, value, kAgentPayloadSize), PIVO_NOT_CONNECTED);
  EXPECT_EQ(object.PivoGetOS(value, 3), -3);
  EXPECT_STREQ(value, L"??");
}

}  // namespace
