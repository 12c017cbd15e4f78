// Client scripts run against the real terminal agent on loopback.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/address.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/dbif/VoskRecords.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/remote/pv_ip_obj.h"
#include "services/ipclient/script/script_interpreter.h"
#include "testing/agent/agent_process.h"
#include "testing/agent/ftp_server_peer.h"
#include "services/ipclient/tests/script_test_support.h"
#include "testing/temp_root.h"

namespace {

namespace fs = std::filesystem;
using tolmira::net::kLoopback;
using tolmira::text::narrow;
using tolmira::text::widen;

// This text is the agent's --mac option, and the tests pass it as the address to PivoConnect.
constexpr const char* kMac = "0010A412ABCD";
constexpr int kMessageChars = 512;

// The file is read in binary so CRLF line ends stay as written. A file that cannot be opened reads
// as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ScriptAgentTest : public ::testing::Test {
 protected:
  // m_disk is the agent's --root, where the terminal's C: paths land (c:\note.txt reaches
  // Note.txt). m_scripts keeps the script files off that disk.
  ScriptAgentTest() : m_disk(m_root.path() / "disk"), m_scripts(m_root.path() / "scripts") {
    fs::create_directories(m_disk);
    fs::create_directories(m_scripts);
  }

  void StartAgent(const char* version, const char* os, std::vector<std::string> extra = {}) {
    std::vector<std::string> options = {"--mac", kMac,        "--vendor", "17",     "--os",
                                        os,      "--version", version,    "--root", m_disk.string()};
    options.insert(options.end(), extra.begin(), extra.end());
    m_agent = std::make_unique<AgentProcess>(options);
    // SetAgentPort points the client library at the port of the agent just started, so StartAgent
    // must run before PivoConnect.
    SetAgentPort(m_agent->Port());
  }

  struct Outcome {
    int result;
    std::string message;
  };
  Outcome Run(PV_IP_Obj& object, const std::vector<std::string>& lines, const std::string& name = "Pkg1.tsp",
              int skipQueries = 0) {
    const fs::path script = WriteScript(m_scripts, name, lines);
    std::array<wchar_t, kMessageChars> message{};
    const int result =
        object.ExecScriptLines(widen(script.string()).c_str(), skipQueries, message.data(), kMessageChars);
    return {result, narrow(message.data())};
  }

  tolmira::testing::TempRoot m_root;
  fs::path m_disk;
  fs::path m_scripts;
  std::unique_ptr<AgentProcess> m_agent;
};

// Script lines with the result and message they end in.
struct ScriptCase {
  std::vector<std::string> lines;
  int result;
  // message is compared with the whole text the script run leaves in the buffer. An empty string
  // means no message.
  const char* message;
};

// One row of the script table: the files the terminal's disk holds before
// the run, the script's lines, the result and message, and what the disk
// holds afterwards. Each row runs against an agent of its own.
struct ScriptRow {
  const char* name;
  // files maps a file name under the disk root to its text, and each file is written before the
  // agent starts.
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> lines;
  int result;
  const char* message;
  // check is optional. When set, it inspects the disk after the run.
  void (*check)(const fs::path& disk);
};

// PrintTo makes gtest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const ScriptRow& c, std::ostream* out) { *out << c.name; }

class ScriptLineTest : public ScriptAgentTest, public ::testing::WithParamInterface<ScriptRow> {};

TEST_P(ScriptLineTest, LinesAndTheirMessages) {
  const ScriptRow& c = GetParam();
  for (const auto& [name, content] : c.files) std::ofstream(m_disk / name) << content;
  // Every row runs against an NT version-3 agent whose logged-on user is alice, which the CU rows
  // depend on.
  StartAgent("3", "NT", {"--user", "alice"});
  PV_IP_Obj object;
  ASSERT_EQ(object.PivoConnect(kLoopback, widen(kMac).c_str(), nullptr), 0);
  const Outcome outcome = Run(object, c.lines);
  EXPECT_EQ(outcome.result, c.result);
  EXPECT_EQ(outcome.message, c.message);
  if (c.check != nullptr) c.check(m_disk);
}

// This single message covers an overlong path, an unquoted path and an asterisk placed after the
// space, so each of these fails in the parsing of the first argument.
constexpr const char* kBadFirstArgument = "On script Line  1 Delete File failed: Error parsing first argument";
const std::pair<std::string, std::string> kNote{"Note.txt", "note"};

const ScriptRow kScriptRows[] = {
    {"Wait", {}, {"WL"}, kScriptSucceeded, "", nullptr},
    {"NoLines", {}, {}, kScriptFailed, "No script commands to process", nullptr},
    // A marked line that fails is passed over.
    {"MarkedFailureIsPassedOver", {}, {"DF*\"c:\\missing.txt\"", "WL"}, kScriptSucceeded, "", nullptr},
    {"DeleteFileInAnyCase",
     {kNote},
     {"df \"c:\\note.txt\""},
     kScriptSucceeded,
     "",
     [](const fs::path& disk) { EXPECT_FALSE(fs::exists(disk / "Note.txt")); }},
    {"DeleteMissingFile",
     {},
     {"DF \"c:\\note.txt\""},
     kScriptFailed,
     "On script Line  1 Delete File failed: File not found, or is a directory",
     nullptr},
    {"MarkInsideTheArgument", {kNote}, {"DF *\"c:\\note.txt\""}, kScriptFailed, kBadFirstArgument, nullptr},
    {"OverlongPath", {}, {"DF \"" + std::string(1024, 'x') + "\""}, kScriptFailed, kBadFirstArgument, nullptr},
    {"UnquotedPath", {kNote}, {"DF c:\\note.txt"}, kScriptFailed, kBadFirstArgument, nullptr},
    {"UnclosedQuote",
     {},
     {"DF \"a\" \"b"},
     kScriptBadQuotes,
     "Invalid set of Arguments For Script - Check Script",
     nullptr},
    {"UnknownCommand", {}, {"WL", "ZZ \"x\""}, kScriptFailed, "Unknown command at line 2", nullptr},
    // Comments and blank lines are not counted.
    {"CommentsAndBlankLinesAreNotCounted",
     {},
     {"; note", "   ", "WL", "QQ"},
     kScriptFailed,
     "Unknown command at line 2",
     nullptr},
    {"SendFileOutsideTheRepository",
     {},
     {"SF \"C:\\Pkg1\\a.exe\" \"c:\\a.exe\""},
     kScriptFailed,
     "On script Line  1 Send File failed: Path Not Relative To Repository",
     nullptr},
    {"GetFileOutsideTheRepository",
     {},
     {"GF \"c:\\a.txt\" \"..\\..\\a.txt\""},
     kScriptFailed,
     "On script Line  1 Get File failed: Path Not Relative To Repository",
     nullptr},
    {"GetNetworkUpwards",
     {},
     {"GN \"..\\net.txt\""},
     kScriptFailed,
     "On script Line  1 Get Network failed: Path may not contain ..",
     nullptr},
    {"MergeRegistryUpwards",
     {},
     {"MR \"<regroot>\\..\\..\\x.reg\""},
     kScriptFailed,
     "On script Line  1 Merge Registry failed: Path may not contain ..",
     nullptr},
    {"GetRegistryUpwards",
     {},
     {"GR \"HKEY_LOCAL_MACHINE\\Software\" \"a\\..\\x.reg\""},
     kScriptFailed,
     "On script Line  1 Get Registry failed: Path may not contain ..",
     nullptr},
    {"ConfirmSystemAndUser", {}, {"CO \"nt\"", "CU \"ALICE\""}, kScriptSucceeded, "", nullptr},
    {"ConfirmOtherSystem",
     {},
     {"CO \"XP\""},
     kScriptFailed,
     "On script Line  1 Confirm Operating System failed: Client has incompatible operating system",
     nullptr},
    {"ConfirmOtherUser",
     {},
     {"CU \"bob\""},
     kScriptFailed,
     "On script Line  1 Confirm User failed: Current user is alice",
     nullptr},
    {"ConfirmRam", {}, {"CR \"1\""}, kScriptSucceeded, "", nullptr},
    {"ConfirmTooMuchRam",
     {},
     {"CR \"100000000\""},
     kScriptFailed,
     "On script Line  1 Confirm RAM size failed: Client has insufficient RAM",
     nullptr},
    {"LocalPauseWithoutArgument",
     {},
     {"LP"},
     kScriptFailed,
     "On script Line  1 Local Pause command failed: Local Pause Needs 1 Argument",
     nullptr},
    {"LocalPause", {}, {"LP \"0\"", "WL*"}, kScriptSucceeded, "", nullptr},
    // AF appends the INI file that SP wrote to the first file.
    {"SetProfileAndAppendFile",
     {{"part.txt", "-part"}},
     {"SP \"c:\\app.ini\" \"Main\" \"Key\" \"Value\"", "AF \"c:\\part.txt\" \"c:\\app.ini\""},
     kScriptSucceeded,
     "",
     [](const fs::path& disk) {
       // AF appended the INI file written by SP onto part.txt. The part's original text therefore
       // comes first, immediately followed by the section header.
       const std::string appended = ReadFile(disk / "part.txt");
       EXPECT_EQ(appended.rfind("-part[Main]", 0), 0u) << appended;
       EXPECT_NE(appended.find("Key=Value"), std::string::npos) << appended;
     }},
    {"DeleteSection",
     {{"app.ini", "[Main]\r\nKey=Value\r\n"}},
     {"DS \"c:\\app.ini\" \"Main\"", "DS \"c:\\none.ini\" \"Main\""},
     kScriptFailed,
     "On script Line  2 Delete Section failed: Could not open file",
     [](const fs::path& disk) { EXPECT_EQ(ReadFile(disk / "app.ini").find("Main"), std::string::npos); }},
    {"Execute",
     {},
     {"EX \"echo ran > ran.txt\""},
     kScriptSucceeded,
     "",
     [](const fs::path& disk) { EXPECT_TRUE(fs::exists(disk / "ran.txt")); }},
    {"ExecuteFails", {}, {"EX \"exit 3\""}, kScriptFailed, "On script Line  1 Execute failed: Could not execute file", nullptr},
    {"MarkedExecuteFailureIsPassedOver", {}, {"EX* \"exit 3\"", "WL"}, kScriptSucceeded, "", nullptr},
    // SN with named parameters, as the console's network settings dialog
    // writes it: a parameter that is not one of the dialog's fails the line
    // before anything reaches the terminal.
    {"NamedNetworkSettingWithUnknownKey",
     {},
     {"SN \"Gateway=10.0.0.1\" \"Mask=255.0.0.0\" "},
     kScriptFailed,
     "On script Line  1 Send Network failed: Unknown network setting Mask",
     [](const fs::path& disk) { EXPECT_FALSE(fs::exists(disk / "NETWORK.INI")); }},
    {"NamedNetworkSettingWithMalformedAddress",
     {},
     {"SN \"IP=10.0.0.300\" "},
     kScriptFailed,
     "On script Line  1 Send Network failed: Invalid value for network setting IP: 10.0.0.300",
     nullptr},
    {"NamedNetworkSettingWithMalformedSwitch",
     {},
     {"SN \"DNS=yes\" "},
     kScriptFailed,
     "On script Line  1 Send Network failed: Invalid value for network setting DNS: yes",
     nullptr},
    {"NamedNetworkSettingsMixedWithAPath",
     {},
     {"SN \"WINS=1\" \"c:\\net.ini\" "},
     kScriptFailed,
     "On script Line  1 Send Network failed: Network setting is not KEY=VALUE: c:\\net.ini",
     nullptr},
};

// Test names come from the rows' name fields, so each name must be unique and usable as a gtest
// name.
INSTANTIATE_TEST_SUITE_P(Rows, ScriptLineTest, ::testing::ValuesIn(kScriptRows),
                         [](const ::testing::TestParamInfo<ScriptRow>& info) { return std::string(info.param.name); });

TEST_F(ScriptAgentTest, SessionTreeAndRegistryLines) {
  StartAgent("3", "XP", {"--user", "alice"});
  fs::create_directories(m_disk / "tree" / "sub");
  std::ofstream(m_disk / "tree" / "sub" / "f.txt") << "x";
  PV_IP_Obj object;
  ASSERT_EQ(object.PivoConnect(kLoopback, widen(kMac).c_str(), nullptr), 0);
  // All lines run as one script over one connection. DB* is marked, so a failure of the branch
  // delete would not fail the run.
  const Outcome done = Run(object, {"LU", "EL", "QU \"3\" \"5\"", "ST", "DT \"c:\\tree\"",
                                    "DR \"HKEY_LOCAL_MACHINE\\Software\\Tolmira\\VendorID\"",
                                    "DB* \"HKEY_LOCAL_MACHINE\\Software\\Tolmira\""});
  EXPECT_EQ(done.result, kScriptSucceeded) << done.message;
  EXPECT_FALSE(fs::exists(m_disk / "tree"));
  // The DR in the first script already removed VendorID, so running the same line again must fail.
  const Outcome again = Run(object, {"DR \"HKEY_LOCAL_MACHINE\\Software\\Tolmira\\VendorID\""});
  EXPECT_EQ(again.result, kScriptFailed);
  EXPECT_EQ(again.message.rfind("On script Line  1 Delete Registry Value failed: ", 0), 0u) << again.message;
}

// A version-3 terminal sends a fetched file to the repository's FTP server,
// which serves the repository's share at its top; when the server refuses
// it, the line names the file, the server and what the terminal was told.
TEST_F(ScriptAgentTest, AVersion3FetchGoesToTheRepositorysFtpServer) {
  if (!FtpServerAvailable()) GTEST_SKIP() << "no FTP server on this machine";
  FtpServerPeer ftp;
  const std::wstring server = widen(ftp.Address());
  SetDeliveryType(L"FTP");
  SetGlobalFTPServer(server.c_str());
  SetGlobalFTPUID(L"anonymous");
  SetGlobalFTPPWD(L"guest");
  // The share is the FTP server's top folder, so \\localhost\rep\pub\1.txt uploads as pub/1.txt
  // and arrives in ftp.Pub(). The second fetch goes to 2.txt at the top, which the server refuses.
  SetGlobalShare(L"\\\\localhost\\rep");
  StartAgent("3", "XP");
  std::ofstream(m_disk / "report.txt") << "report";
  PV_IP_Obj object;
  ASSERT_EQ(object.PivoConnect(kLoopback, widen(kMac).c_str(), nullptr), 0);

  // Each run writes its script under a different name.
  const Outcome sent = Run(object, {"GF \"C:\\report.txt\" \"\\\\localhost\\rep\\pub\\1.txt\""}, "1.scr");
  EXPECT_EQ(sent.result, kScriptSucceeded) << sent.message;
  EXPECT_EQ(ReadFile(ftp.Pub() / "1.txt"), "report");

  const Outcome refused = Run(object, {"GF \"C:\\report.txt\" \"\\\\localhost\\rep\\2.txt\""}, "2.scr");
  EXPECT_EQ(refused.result, kScriptFailed);
  EXPECT_EQ(refused.message, "On script Line  1 Get File failed: the terminal could not send C:\\report.txt to the "
                             "FTP server " +
                                 ftp.Address() + " as 2.txt: curl: (25) Failed FTP upload: 553 (status 53)");
}

// The named form of SN goes the road of a settings file: the values are
// written to a temporary file on the server, sent to the terminal, applied
// and deleted on both sides. A settings file the terminal does not get is a
// failed line, in either form.
TEST_F(ScriptAgentTest, NetworkSettingsByName) {
  StartAgent("2", "NT");
  const fs::path base = m_root.path() / "base";
  // SetBaseDirectory returns 1 on success. The temporary settings file is written under
  // base/swrep/temp, which must be empty afterwards.
  ASSERT_EQ(SetBaseDirectory(base.wstring().c_str()), 1);
  PV_IP_Obj object;
  ASSERT_EQ(object.PivoConnect(kLoopback, widen(kMac).c_str(), nullptr), 0);

  // The keys vary in case (IP, subnet, Ntwrkspeed), and DefDomain= has an empty value, yet the
  // line succeeds. PivoGetNetwork then reports the subnet, DNS1 and WINS2 values in buffers 1, 2
  // and 5.
  const Outcome applied = Run(object, {"SN \"IP=10.0.0.9\" \"subnet=255.255.0.0\" \"Ntwrkspeed=4\" \"DNS=1\" "
                                       "\"DefDomain=\" \"DNS1=10.0.0.2\" \"WINS2=10.0.0.4\" "});
  EXPECT_EQ(applied.result, kScriptSucceeded) << applied.message;
  EXPECT_EQ(applied.message, "");
  EXPECT_FALSE(fs::exists(m_disk / "NETWORK.INI"));
  EXPECT_TRUE(fs::is_empty(base / "swrep" / "temp"));
  wchar_t outs[6][kPivoTextChars] = {};
  ASSERT_EQ(object.PivoGetNetwork(L"127.0.0.1", outs[0], outs[1], outs[2], outs[3], outs[4], outs[5]), 0);
  EXPECT_STREQ(outs[1], L"255.255.0.0");
  EXPECT_STREQ(outs[2], L"10.0.0.2");
  EXPECT_STREQ(outs[5], L"10.0.0.4");

  // A path to a file that does not exist fails on the client with -5, the same value
  // PivoSendAndMergeNetworkSettings returns for a missing file.
  const Outcome missing = Run(object, {"SN \"" + (m_root.path() / "none.ini").string() + "\""});
  EXPECT_EQ(missing.result, kScriptFailed);
  EXPECT_EQ(missing.message, "On script Line  1 Send Network failed: Network settings not applied on client (-5)");
}

TEST_F(ScriptAgentTest, RegrootNeedsAPackageOrRealTimeScript) {
  StartAgent("3", "NT");
  std::ofstream(m_disk / "Pkg1.txt") << "x";
  PV_IP_Obj object;
  ASSERT_EQ(object.PivoConnect(kLoopback, widen(kMac).c_str(), nullptr), 0);
  // With the script named Pkg1.ini, "<regroot>" is not accepted and the line fails before Pkg1.txt
  // is touched.
  EXPECT_EQ(Run(object, {"DF \"<regroot>.txt\""}, "Pkg1.ini").message,
            "On script Line  1 Delete File failed: Error parsing first argument");
  EXPECT_TRUE(fs::exists(m_disk / "Pkg1.txt"));
  // For a version-3 agent "<regroot>" is the package's name alone.
  EXPECT_EQ(Run(object, {"DF \"<regroot>.txt\""}, "Pkg1.tsp").result, kScriptSucceeded);
  EXPECT_FALSE(fs::exists(m_disk / "Pkg1.txt"));
}

TEST_F(ScriptAgentTest, ConfirmVersionOfAFileOnTheTerminal) {
  StartAgent("3", "NT");
  // This test program carries the file version 5.0.2195.1.
  fs::copy_file(fs::read_symlink("/proc/self/exe"), m_disk / "versioned.dll");
  PV_IP_Obj object;
  ASSERT_EQ(object.PivoConnect(kLoopback, widen(kMac).c_str(), nullptr), 0);
  // In the first case both lines must pass, including the "!" comparison against "5". The "~"
  // operator is rejected when the second argument is parsed.
  const ScriptCase cases[] = {
      {{"CV \"c:\\versioned.dll\" \">=\" \"5.0.2195.1\"", "CV \"c:\\versioned.dll\" \"!\" \"5\""},
       kScriptSucceeded,
       ""},
      {{"CV \"c:\\versioned.dll\" \">=\" \"5.0.2195.2\""},
       kScriptFailed,
       "On script Line  1 Confirm Version failed: file version 5.0.2195.1 is not greater than or equal to 5.0.2195.2"},
      {{"CV \"c:\\versioned.dll\" \"~\" \"1\""},
       kScriptFailed,
       "On script Line  1 Confirm Version failed: Error parsing second argument"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.lines.back());
    const Outcome outcome = Run(object, c.lines);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.message, c.message);
  }
  // A file that does not exist on the terminal fails CV without a particular message being
  // checked.
  EXPECT_EQ(Run(object, {"CV \"c:\\missing.dll\" \"=\" \"1\""}).result, kScriptFailed);
}

TEST_F(ScriptAgentTest, ScriptFindsTheTerminalByItsClientRecord) {
  StartAgent("3", "XP");
  std::ofstream(m_disk / "a.txt") << "x";
  // Job.scr is neither a package nor a real-time script name, and DF and CO need no "<regroot>".
  const fs::path script = WriteScript(m_scripts, "Job.scr", {"DF \"c:\\a.txt\"", "CO \"XP\""});
  tag_CLIENTINFO client;
  tolmira::text::copy_bounded(client.IPADDR, L"127.0.0.1");
  tolmira::text::copy_bounded(client.CLMACADD, L"0010A412ABCD");
  PV_IP_Obj object;
  std::array<wchar_t, kMessageChars> message{};
  // The '#' pre-fill shows that a successful run writes an empty message into the buffer.
  message[0] = L'#';
  // The MAC is given in lower case here, while the record and the agent use upper case, and the
  // terminal is still found.
  EXPECT_EQ(object.PivoExecScript(L"0010a412abcd", widen(script.string()).c_str(), 0, message.data(), kMessageChars,
                                  nullptr, &client),
            kScriptSucceeded);
  EXPECT_STREQ(message.data(), L"");
  EXPECT_FALSE(fs::exists(m_disk / "a.txt"));
  // PivoExecScript closes the connection it opened once the script ends.
  EXPECT_FALSE(object.IsConnected());
}

TEST_F(ScriptAgentTest, MessageIsCutToItsBuffer) {
  StartAgent("3", "NT");
  PV_IP_Obj object;
  ASSERT_EQ(object.PivoConnect(kLoopback, widen(kMac).c_str(), nullptr), 0);
  const fs::path script = WriteScript(m_scripts, "Pkg1.tsp", {"DF \"c:\\missing\""});
  // Twelve slots are filled with '#' but only 10 are offered. The message is cut to its first 9
  // characters, "On script", plus a terminator, and slot 10 keeps its '#'.
  std::array<wchar_t, 12> message{};
  message.fill(L'#');
  EXPECT_EQ(object.ExecScriptLines(widen(script.string()).c_str(), 0, message.data(), 10), kScriptFailed);
  EXPECT_STREQ(message.data(), L"On script");
  EXPECT_EQ(message[10], L'#');
}

// A client record without an address sends the search through discovery
// and Wake-on-LAN; a stopping service does not wait for the terminal to boot.
TEST(ScriptRuns, TerminalThatCannotBeFound) {
  tolmira::testing::TempRoot root;
  const fs::path script = WriteScript(root.path(), "Pkg1.tsp", {"WL"});
  // The record has no IPADDR, so the object must search through discovery and Wake-on-LAN.
  tag_CLIENTINFO client;
  PV_IP_Obj object;
  // ShutDown comes first, so the search gives up instead of waiting for the terminal to boot.
  object.ShutDown();
  std::array<wchar_t, kMessageChars> message{};
  EXPECT_EQ(object.PivoExecScript(widen(kMac).c_str(), widen(script.string()).c_str(), 0, message.data(), kMessageChars,
                                  nullptr, &client),
            kScriptFailed);
  EXPECT_STREQ(message.data(), L"Unable To Discover\\Wake Client");
  EXPECT_FALSE(object.IsConnected());
}

TEST(ScriptRuns, UnreadableScriptAndShutdown) {
  tolmira::testing::TempRoot root;
  PV_IP_Obj object;
  std::array<wchar_t, kMessageChars> message{};
  // An empty script path cannot be read and yields kScriptUnreadableMessage.
  EXPECT_EQ(object.ExecScriptLines(L"", 0, message.data(), kMessageChars), kScriptFailed);
  EXPECT_STREQ(message.data(), kScriptUnreadableMessage);

  const fs::path script = WriteScript(root.path(), "Pkg1.tsp", {"WL"});
  object.ShutDown();
  // After ShutDown, even a readable one-line script fails with kScriptShutdownMessage.
  EXPECT_EQ(object.ExecScriptLines(widen(script.string()).c_str(), 0, message.data(), kMessageChars), kScriptFailed);
  EXPECT_STREQ(message.data(), kScriptShutdownMessage);
}

}  // namespace
