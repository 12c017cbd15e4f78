// Client scripts against scripted peers, for the requests a line sends and
// the answers a real agent does not give: user answers, versions, transfer
// failures, and the pause file around a PS line.

#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/net/address.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "protocol/agent/agent_codes.h"
#include "services/dbif/VoskRecords.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/remote/pv_ip_obj.h"
#include "services/ipclient/script/script_interpreter.h"
#include "services/ipclient/tests/fake_agent_peer.h"
#include "services/ipclient/tests/script_test_support.h"
#include "testing/temp_root.h"

namespace {

namespace fs = std::filesystem;
using tolmira::net::kLoopback;
using tolmira::text::narrow;
using tolmira::text::widen;

// kMac goes into the peer's handshake reply, while kMacText is the address text the tests pass to
// PivoConnect and PivoExecScript.
const AgentMac kMac = {0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD};
constexpr const wchar_t* kMacText = L"0010A412ABCD";
// kMessageChars is the size of the message buffer in wide characters, and it is passed as the
// buffer's capacity.
constexpr int kMessageChars = 512;

// Requests as the peer received them.
struct Received {
  std::int32_t command;
  std::int32_t argument;
  std::int32_t count;
  // firstText holds payload text 0 and fifthText holds payload text 4, the two texts the tests
  // compare.
  std::string firstText;
  std::string fifthText;
};

// A peer that answers the handshake as a version-3 NT terminal, then
// answers each request with the next status (and payload text) of the
// list, recording the requests, until the server closes.
class AnsweringPeer {
 public:
  // Each Answer fills one reply. status and argument overwrite the echoed request's fields, and
  // text becomes the reply's only payload text.
  struct Answer {
    std::int32_t status = 0;
    std::int32_t argument = 0;
    std::string text;
  };
  // The lambda runs on the peer's side and writes into m_requests under m_lock. Both are declared
  // before m_peer, so they exist before the peer can call back.
  explicit AnsweringPeer(std::vector<Answer> answers)
      : m_peer([this, answers = std::move(answers)](FakeAgentPeer& peer) {
          // The first packet is the handshake. It gets a version-3 reply naming kMac and an NT
          // system, which sets the layout every later packet uses.
          peer.Receive(kAgentPacketSize);
          peer.Reply(Version3HandshakeReply(5, kMac, AGENT_OS_NT), AgentLayout::version3);
          for (const Answer& answer : answers) {
            const std::vector<std::uint8_t> bytes = peer.Receive(kAgentPacketSize);
            const auto request = DecodeAgentPacket(bytes, AgentLayout::version3);
            // A packet that does not decode, for example after the server disconnects early, ends
            // the peer without recording anything or consuming the remaining answers.
            if (!request) return;
            Record(*request);
            // The reply starts as a copy of the request so that its other fields echo back. Only
            // status, argument and payload are then replaced.
            AGENT_PACKET reply = *request;
            reply.status = answer.status;
            reply.argument = answer.argument;
            SetPayloadTexts(reply, {answer.text});
            peer.Reply(reply, AgentLayout::version3);
          }
          // Anything more is a request the test did not expect.
          const std::vector<std::uint8_t> more = peer.Receive(kAgentPacketSize);
          // When the answers run out, one more packet is read and recorded if it decodes. A line
          // that sends more requests than the test expects then shows up in Requests() instead of
          // going unnoticed.
          if (const auto request = DecodeAgentPacket(more, AgentLayout::version3)) Record(*request);
          peer.CloseAfterServer();
        }) {}

  // The requests; call once the server side has disconnected.
  std::vector<Received> Requests() {
    // The lock pairs with Record, which runs on the peer's side. The returned copy stays valid
    // after the peer ends.
    std::lock_guard lock(m_lock);
    return m_requests;
  }

 private:
  void Record(const AGENT_PACKET& request) {
    std::lock_guard lock(m_lock);
    m_requests.push_back(
        {request.command, request.argument, request.count, PayloadText(request, 0), PayloadText(request, 4)});
  }

  std::mutex m_lock;
  std::vector<Received> m_requests;
  // m_peer is declared last, so it is built after the members its lambda uses and destroyed before
  // them.
  FakeAgentPeer m_peer;
};

class ScriptExchangeTest : public ::testing::Test {
 protected:
  struct Outcome {
    int result;
    std::string message;
  };
  // Runs the lines on the object, connected to the peer on first use.
  Outcome Run(const std::vector<std::string>& lines, int skipQueries = 0) {
    // The object connects only on the first Run. Later runs in the same test reuse the connection,
    // so a single AnsweringPeer with a single answer list serves all of them.
    if (!m_object.IsConnected()) {
      EXPECT_EQ(m_object.PivoConnect(kLoopback, kMacText, nullptr), 0);
    }
    const fs::path script = WriteScript(m_root.path(), "Pkg1.tsp", lines);
    std::array<wchar_t, kMessageChars> message{};
    // ExecScriptLines receives skipQueries unchanged. A value of 1 makes QU lines send nothing, as
    // the last run in QueryUserButtonsSecondsAndPostponements shows.
    const int result =
        m_object.ExecScriptLines(widen(script.string()).c_str(), skipQueries, message.data(), kMessageChars);
    return {result, narrow(message.data())};
  }

  // Disconnects (so that the peer ends) and gives what the peer received.
  std::vector<Received> Finish(AnsweringPeer& peer) {
    // Disconnecting makes the peer's last Receive return, so its closing step completes before
    // Requests() is read.
    m_object.PivoDisconnect();
    return peer.Requests();
  }

  tolmira::testing::TempRoot m_root;
  PV_IP_Obj m_object;
};

TEST_F(ScriptExchangeTest, WaitLineSendsNothing) {
  AnsweringPeer peer({});
  // Two WL lines succeed, yet the peer records no request, so WL never reaches the terminal.
  EXPECT_EQ(Run({"WL", "WL"}).result, kScriptSucceeded);
  EXPECT_TRUE(Finish(peer).empty());
}

TEST_F(ScriptExchangeTest, QueryUserButtonsSecondsAndPostponements) {
  AnsweringPeer peer({{0, 1, ""}, {0, 0, ""}, {0, 0, ""}, {0, 3, ""}, {0, 2, ""}, {1, 0, ""}});
  const Outcome fiveMinutes = Run({"QU \"3\" \"30\"", "QU \"45\"", "QU \"0\" \"0\"", "QU"});
  EXPECT_EQ(fiveMinutes.result, kScriptPostponedFiveMinutes);
  EXPECT_EQ(fiveMinutes.message, "On script Line  4 Query User failed: User postponed distribution for 5 minutes");
  const Outcome logon = Run({"QU \"9\""});
  EXPECT_EQ(logon.result, kScriptPostponedToLogon);
  EXPECT_EQ(logon.message, "On script Line  1 Query User failed: User postponed distribution until next logon");
  EXPECT_EQ(Run({"QU"}).message, "On script Line  1 Query User failed: Error on Client");
  // Skipped queries send nothing.
  EXPECT_EQ(Run({"QU \"3\""}, 1).result, kScriptSucceeded);

  const std::vector<Received> requests = Finish(peer);
  ASSERT_EQ(requests.size(), 6u);
  // The pairs are (argument, count) as sent. QU "3" "30" sends (3, 30). A single value is sent as
  // (7, value), so QU "45" gives (7, 45) and QU "9" gives (7, 9). QU "0" "0" becomes (7, 90), and
  // a bare QU becomes (7, 120).
  const std::pair<std::int32_t, std::int32_t> expected[] = {{3, 30}, {7, 45}, {7, 90}, {7, 120}, {7, 9}, {7, 120}};
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].command, AGENT_QUERY_USER);
    EXPECT_EQ(requests[i].argument, expected[i].first) << i;
    EXPECT_EQ(requests[i].count, expected[i].second) << i;
  }
}

TEST_F(ScriptExchangeTest, VersionComparedWithTheTerminals) {
  // Both answers carry 5.0.2195.1 as the terminal's file version, so ">=" 5.0.2195.2 fails and "<"
  // 5.0.2195.2 succeeds.
  AnsweringPeer peer({{0, 0, "5.0.2195.1"}, {0, 0, "5.0.2195.1"}});
  EXPECT_EQ(Run({"CV \"c:\\winnt\\system32\\a.dll\" \">=\" \"5.0.2195.2\""}).message,
            "On script Line  1 Confirm Version failed: file version 5.0.2195.1 is not greater than or equal to "
            "5.0.2195.2");
  EXPECT_EQ(Run({"CV \"c:\\winnt\\system32\\a.dll\" \"<\" \"5.0.2195.2\""}).result, kScriptSucceeded);
  // The request's first payload text is the file path from the line.
  EXPECT_EQ(Finish(peer).at(0).firstText, "c:\\winnt\\system32\\a.dll");
}

TEST_F(ScriptExchangeTest, TransferFailureNamesTheAgentsText) {
  // When a non-zero status comes with a text, the message quotes that text and ends with "Return:
  // 5". Status -1 with no text becomes "TimeOut:" with "Return: -1".
  AnsweringPeer peer({{5, 0, "550 Permission denied"}, {-1, 0, ""}});
  EXPECT_EQ(Run({"SF \"\\\\Pkg1\\a.exe\" \"c:\\a.exe\""}).message,
            "On script Line  1 Send File failed: 550 Permission denied Return: 5");
  EXPECT_EQ(Run({"XC \"Pkg1\\b.exe\" \"c:\\b.exe\""}).message, "On script Line  1 XCopy failed: TimeOut:  Return: -1");
  const std::vector<Received> requests = Finish(peer);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].command, AGENT_SEND_FILE);
  // The source is sent relative to the repository.
  EXPECT_EQ(requests[0].fifthText, "Pkg1\\a.exe");
  EXPECT_EQ(requests[1].fifthText, "Pkg1\\b.exe");
}

// The failure text of a line, by the status the terminal answers.
TEST_F(ScriptExchangeTest, FailureTextsByAnswer) {
  // A line without an answer fails before it sends its request.
  struct Case {
    const char* line;
    // std::nullopt marks a line that fails while its arguments are parsed. It sends no request, so
    // it consumes no answer.
    std::optional<AnsweringPeer::Answer> answer;
    const char* message;
  };
  using Answer = AnsweringPeer::Answer;
  // CF "C" "300" against an answered 100 free kilobytes reports 300 - 100 = 200 more kbytes
  // required.
  const Case cases[] = {
      {"AF \"c:\\a\" \"c:\\b\"", Answer{2, 0, ""}, "On script Line  1 Append file failed: File open, write failed"},
      {"AF \"c:\\a\" \"c:\\b\"", Answer{9, 0, ""}, ""},
      {"DT \"c:\\tree\"", Answer{5, 0, ""},
       "On script Line  1 Delete Tree failed: At least one file or directory failed to delete"},
      {"LU", Answer{1, 0, ""}, "On script Line  1 Lockout User failed: Error on Client"},
      {"DB \"HKEY_LOCAL_MACHINE\\Software\\X\"", Answer{-40, 0, ""},
       "On script Line  1 Delete Registry Branch failed: Invalid base key"},
      {"DB \"HKEY_CURRENT_USER\\Software\\X\" \"bob\"", Answer{7, 0, ""},
       "On script Line  1 Delete Registry Branch failed: 7 keys and/or branches were not deleted"},
      {"DR \"HKEY_CURRENT_USER\\Software\\X\\V\" \"bob\"", Answer{40, 0, ""},
       "On script Line  1 Delete Registry Value failed: keyname too long"},
      {"DR \"HKEY_LOCAL_MACHINE\\Software\\X\\V\" bob", std::nullopt,
       "On script Line  1 Delete Registry Value failed: Error parsing second argument"},
      {"CU \"alice\"", Answer{1, 0, ""}, "On script Line  1 Confirm User failed: No user is logged-on"},
      {"CU \"alice\"", Answer{4, 0, ""}, "On script Line  1 Confirm User failed: Error on client"},
      {"CF \"C\" \"300\"", Answer{0, 100, ""},
       "On script Line  1 Confirm Disk Free Space failed: 200 more kbytes free space required"},
      {"CR \"65\"", Answer{0, 65535, ""}, "On script Line  1 Confirm RAM size failed: Client has insufficient RAM"},
      {"EX \"a:\\Quorset.exe /q\"", Answer{0, 0, ""}, ""},
  };
  // Only the cases that send a request contribute an answer, in table order, so the peer's list
  // lines up with the requests as they arrive.
  std::vector<AnsweringPeer::Answer> answers;
  for (const Case& c : cases) {
    if (c.answer) answers.push_back(*c.answer);
  }
  AnsweringPeer peer(answers);
  // These repository settings are global, and they must be set before the EX line runs, because
  // its command line is built from them.
  SetGlobalShare(L"\\\\SERVER\\swrep");
  SetGlobalUID(L"installer");
  SetGlobalDomain(L"SITE");
  SetGlobalPWD(L"pw1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Run({c.line}).message, c.message);
  }
  const std::vector<Received> requests = Finish(peer);
  // One request per answered case confirms that the nullopt case sent nothing.
  ASSERT_EQ(requests.size(), answers.size());
  // The remote upgrade program learns the repository share and its login.
  EXPECT_EQ(requests.back().firstText, "a:\\Quorset.exe /q -s:\\\\SERVER\\swrep -u:installer -d:SITE -p:pw1");
}

TEST_F(ScriptExchangeTest, ShutdownFailureDisconnects) {
  AnsweringPeer peer(std::vector<AnsweringPeer::Answer>{{1, 0, ""}});
  // SD fails with status 1, the script stops before WL, and the object drops its connection.
  EXPECT_EQ(Run({"SD", "WL"}).message, "On script Line  1 Shutdown command failed: Error on Client");
  EXPECT_FALSE(m_object.IsConnected());
  EXPECT_EQ(Finish(peer).at(0).argument, 1);
}

// A line before a PS line leaves the pause file on the terminal first and
// removes it again when it fails.
TEST_F(ScriptExchangeTest, PauseFileAroundALineBeforePause) {
  // The first four answers acknowledge the four SET_PROFILE requests that write the pause file.
  // Status 2 fails the DF, and the last answer acknowledges deleting C:\pause.ini.
  AnsweringPeer peer({{0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {2, 0, ""}, {0, 0, ""}});
  tag_CLIENTINFO client;
  // A fresh PV_IP_Obj with a client record is used instead of m_object. PivoExecScript finds the
  // terminal through IPADDR and connects by itself.
  tolmira::text::copy_bounded(client.IPADDR, L"127.0.0.1");
  const fs::path script = WriteScript(m_root.path(), "Pkg1.tsp", {"DF \"c:\\x\"", "PS \"0\""});
  PV_IP_Obj object;
  std::array<wchar_t, kMessageChars> message{};
  EXPECT_EQ(object.PivoExecScript(kMacText, widen(script.string()).c_str(), 0, message.data(), kMessageChars, nullptr,
                                  &client),
            kScriptFailed);
  EXPECT_STREQ(message.data(), L"On script Line  1 Delete File failed: File not found, or is a directory");
  // Requests() is read without Finish. PivoExecScript leaves the object disconnected, as
  // ScriptFindsTheTerminalByItsClientRecord checks, so the peer has already ended.
  const std::vector<Received> requests = peer.Requests();
  ASSERT_EQ(requests.size(), 6u);
  // All four profile writes carry SERVER as their first text.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(requests[i].command, AGENT_SET_PROFILE) << i;
    EXPECT_EQ(requests[i].firstText, "SERVER") << i;
  }
  EXPECT_EQ(requests[4].command, AGENT_DELETE_FILE);
  EXPECT_EQ(requests[4].firstText, "c:\\x");
  EXPECT_EQ(requests[5].command, AGENT_DELETE_FILE);
  EXPECT_EQ(requests[5].firstText, "C:\\pause.ini");
}

TEST_F(ScriptExchangeTest, PauseOfNoSecondsGetsNoResponse) {
  // The four answers cover only the pause file's SET_PROFILE requests. The WL sends nothing, and
  // PS "0" then waits for a response the peer never gives.
  AnsweringPeer peer({{0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""}});
  tag_CLIENTINFO client;
  tolmira::text::copy_bounded(client.IPADDR, L"127.0.0.1");
  const fs::path script = WriteScript(m_root.path(), "Pkg1.tsp", {"WL", "PS \"0\""});
  PV_IP_Obj object;
  std::array<wchar_t, kMessageChars> message{};
  EXPECT_EQ(object.PivoExecScript(kMacText, widen(script.string()).c_str(), 0, message.data(), kMessageChars, nullptr,
                                  &client),
            kScriptFailed);
  EXPECT_STREQ(message.data(),
               L"On script Line  2 Pause command failed: PivoPauseScript() returned error: Never got Holdvane "
               L"response from client");
  // Four recorded requests show that nothing else decodable reached the peer, so no pause-file
  // delete followed this failure.
  EXPECT_EQ(peer.Requests().size(), 4u);
}

}  // namespace
