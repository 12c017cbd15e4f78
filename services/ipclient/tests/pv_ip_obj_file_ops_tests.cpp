// Operations on the terminal's files against the real agent, and the
// block transfers of a version-2 terminal.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/text/text.h"
#include "services/ipclient/brantock_globals.h"
#include "testing/agent/ftp_server_peer.h"
#include "services/ipclient/tests/terminal_fixture.h"

namespace {

namespace fs = std::filesystem;

// The object's calls take wide paths, so server-side paths are passed through this.
std::wstring Wide(const fs::path& path) { return path.wstring(); }

// The agent is started before the files are made, so it sees changes made on its disk after it
// started.
TEST_F(TerminalTest, FoldersAndFilesOnTheTerminal) {
  Start("3", "XP");
  // Writing a file makes its folder, and removing the file leaves that folder empty.
  WriteFile(Disk() / "empty" / ".keep", "");
  fs::remove(Disk() / "empty" / ".keep");
  WriteFile(Disk() / "full" / "a.txt", "a");
  WriteFile(Disk() / "tree" / "sub" / "b.txt", "b");
  WriteFile(Disk() / "log.txt", "first\n");
  WriteFile(Disk() / "more.txt", "second\n");

  // A folder that still holds files is not deleted and gives 3.
  EXPECT_EQ(Object().PivoDeleteDir(L"C:\\full"), 3) << "a folder with files stays";
  EXPECT_EQ(Object().PivoDeleteDir(L"C:\\empty"), 0);
  EXPECT_FALSE(fs::exists(Disk() / "empty"));
  EXPECT_EQ(Object().PivoSaveTree(L"C:\\tree", L"C:\\saved"), 0);
  EXPECT_EQ(ReadFile(Disk() / "saved" / "sub" / "b.txt"), "b");
  EXPECT_EQ(Object().PivoDelTree(L"C:\\tree"), 0);
  EXPECT_FALSE(fs::exists(Disk() / "tree"));
  // A tree outside the disk, reached through "..", is never deleted.
  EXPECT_EQ(Object().PivoDelTree(L"C:\\..\\disk"), ERROR_ACCESS_DENIED) << "nothing outside the disk";
  EXPECT_EQ(Object().PivoAppendFile(L"C:\\log.txt", L"C:\\more.txt"), 0);
  EXPECT_EQ(ReadFile(Disk() / "log.txt"), "first\nsecond\n");
  // A missing source gives 1 and leaves log.txt as it was.
  EXPECT_EQ(Object().PivoAppendFile(L"C:\\log.txt", L"C:\\missing.txt"), 1);
  EXPECT_EQ(Object().PivoSetAttribs(L"C:\\log.txt", true, false), 0);
  EXPECT_EQ(Object().PivoSetAttribs(L"C:\\missing.txt", true, true), ERROR_FILE_NOT_FOUND);

  wchar_t version[32] = {};
  // A text file has no version resource to report.
  EXPECT_EQ(Object().PivoGetFileVersion(L"C:\\log.txt", version, 32), ERROR_RESOURCE_TYPE_NOT_FOUND);
}

// Each case calls its operation while the array is being built, in order, and the loop only checks
// the results; every operation has its own code for an argument that does not fit.
TEST_F(TerminalTest, ArgumentsThatDoNotFitAreRefusedBeforeSending) {
  Start("3", "NT");
  const std::wstring longPath(600, L'x');
  // 300 characters fit on their own, but two of them together are too long for one request.
  const std::wstring half(300, L'x');
  wchar_t out[kPivoTextChars] = {};
  struct Case {
    const char* name;
    int result;
    int expected;
  };
  const Case cases[] = {
      {"delete dir", Object().PivoDeleteDir(longPath.c_str()), 1},
      {"del tree", Object().PivoDelTree(longPath.c_str()), -3},
      {"set attribs", Object().PivoSetAttribs(longPath.c_str(), true, true), -2},
      {"save tree", Object().PivoSaveTree(half.c_str(), half.c_str()), 2},
      {"append", Object().PivoAppendFile(half.c_str(), half.c_str()), -3},
      {"file version path", Object().PivoGetFileVersion(longPath.c_str(), out, kPivoTextChars), -4},
      {"file version out", Object().PivoGetFileVersion(L"C:\\a", out, 19), -3},
      {"set profile", Object().PivoSetProfile(L"s", L"k", half.c_str(), half.c_str()), -3},
      {"delete section", Object().PivoDeleteSection(half.c_str(), half.c_str()), -3},
      {"exec", Object().PivoExecOnClient(longPath.c_str()), -3},
      {"merge", Object().PivoMergeReg(longPath.c_str(), 0), -3},
      {"set network", Object().PivoSetNetwork(longPath.c_str()), -3},
      {"appdata out", Object().PivoGetAppdataFolder(out, 259), -3},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
  // Nothing was sent, so the connection is as it was.
  EXPECT_TRUE(Object().IsConnected());
}

TEST_F(TerminalTest, Version2SendAndFetchInBlocks) {
  Start("2", "NT");
  // Exactly two full blocks, and a file with a partial last block.
  const std::string twoBlocks(1024, 'a');
  std::string partial;
  // The letters repeat every 26 bytes, so a block written in the wrong place or repeated would
  // change the content.
  for (int i = 0; i < 1300; ++i) partial += static_cast<char>('a' + i % 26);
  WriteFile(ServerFolder() / "two.bin", twoBlocks);
  WriteFile(ServerFolder() / "partial.bin", partial);

  // PivoSendFile and PivoXCopy both carry a server file to the terminal.
  EXPECT_EQ(Object().PivoSendFile(Wide(ServerFolder() / "two.bin").c_str(), L"C:\\two.bin", nullptr), 0);
  EXPECT_EQ(ReadFile(Disk() / "two.bin"), twoBlocks);
  EXPECT_EQ(Object().PivoXCopy(Wide(ServerFolder() / "partial.bin").c_str(), L"C:\\partial.bin", nullptr), 0);
  EXPECT_EQ(ReadFile(Disk() / "partial.bin"), partial);

  EXPECT_EQ(Object().PivoGetFile(L"C:\\partial.bin", Wide(ServerFolder() / "back.bin").c_str()), 0);
  EXPECT_EQ(ReadFile(ServerFolder() / "back.bin"), partial);
  EXPECT_EQ(Object().PivoGetFile(L"C:\\two.bin", Wide(ServerFolder() / "back2.bin").c_str()), 0);
  EXPECT_EQ(ReadFile(ServerFolder() / "back2.bin"), twoBlocks);

  // A repository path that a script made relative (its leading backslashes
  // gone) is fetched onto the share it names.
  fs::create_directories(m_root.path() / "shares" / "rep");
  // A path with no leading backslashes is taken as host and share, so localhost\rep ends up under
  // the temporary root's shares/rep.
  EXPECT_EQ(Object().PivoGetFile(L"C:\\partial.bin", L"localhost\\rep\\back3.bin"), 0);
  EXPECT_EQ(ReadFile(m_root.path() / "shares" / "rep" / "back3.bin"), partial);

  // A file the terminal cannot open leaves no destination behind.
  EXPECT_EQ(Object().PivoGetFile(L"C:\\missing.bin", Wide(ServerFolder() / "none.bin").c_str()), 1);
  // The failed fetch leaves nothing under the destination's name.
  EXPECT_FALSE(fs::exists(ServerFolder() / "none.bin"));
  // A missing server file gives -5, and a destination on a drive other than C gives -4.
  EXPECT_EQ(Object().PivoSendFile(Wide(ServerFolder() / "missing.bin").c_str(), L"C:\\x.bin", nullptr), -5);
  EXPECT_EQ(Object().PivoSendFile(Wide(ServerFolder() / "two.bin").c_str(), L"D:\\x.bin", nullptr), -4);
}

// Whoever waits for a fetched file to appear (the console's diagnostics
// page polls for the report) reads it whole: under its name the file is
// never a part of what the terminal sent, and a fetch leaves nothing else
// behind.
TEST_F(TerminalTest, AFetchedFileAppearsOnlyWhole) {
  Start("2", "NT");
  // 200 blocks of 512 bytes and 17 more, 102417 bytes, so the fetch takes many blocks and ends on
  // a partial one.
  const std::string content(200 * 512 + 17, 'r');
  WriteFile(Disk() / "report.txt", content);
  const fs::path destination = ServerFolder() / "report.txt";

  std::atomic<bool> fetching = true;
  std::atomic<int> partSeen = 0;
  // The watcher polls the destination's size as fast as it can; while the file is absent the size
  // call fails and nothing counts, but any size other than the full one counts as a part seen.
  std::thread watcher([&] {
    while (fetching) {
      std::error_code error;
      const auto size = fs::file_size(destination, error);
      if (!error && size != content.size()) ++partSeen;
    }
  });
  EXPECT_EQ(Object().PivoGetFile(L"C:\\report.txt", Wide(destination).c_str()), 0);
  fetching = false;
  watcher.join();
  EXPECT_EQ(partSeen, 0);
  EXPECT_EQ(ReadFile(destination), content);

  // After a fetch that fails, report.txt is still the only entry in the folder, so no partial or
  // aside file is left behind.
  EXPECT_EQ(Object().PivoGetFile(L"C:\\missing.txt", Wide(ServerFolder() / "none.txt").c_str()), 1);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(ServerFolder())) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"report.txt"});
}

TEST_F(TerminalTest, Version3TransfersGoThroughTheTerminalsFtpClient) {
  // Without an FTP server on the machine the test is skipped rather than failed.
  if (!FtpServerAvailable()) GTEST_SKIP() << "no FTP server on this machine";
  FtpServerPeer ftp;
  WriteFile(ftp.Pub() / "image.bin", std::string(3000, 'i'));
  const std::wstring server = tolmira::text::widen(ftp.Address());
  // These delivery settings are made before Start connects the object.
  SetDeliveryType(L"FTP");
  SetGlobalFTPServer(server.c_str());
  SetGlobalFTPUID(L"anonymous");
  SetGlobalFTPPWD(L"guest");
  Start("3", "XP");

  // On failure the message shows the object's error text.
  EXPECT_EQ(Object().PivoSendFile(L"pub\\image.bin", L"C:\\image.bin", nullptr), 0)
      << tolmira::text::narrow(Object().GetErrorStatus());
  EXPECT_EQ(ReadFile(Disk() / "image.bin"), std::string(3000, 'i')) << "sent";
  EXPECT_EQ(Object().PivoGetFile(L"C:\\image.bin", L"pub\\back.bin"), 0);
  EXPECT_EQ(ReadFile(ftp.Pub() / "back.bin"), std::string(3000, 'i'));

  // A failed transfer reports the FTP client's complaint.
  EXPECT_NE(Object().PivoSendFile(L"pub\\missing.bin", L"C:\\missing.bin", nullptr), 0);
  // The object keeps the FTP client's complaint as its error text.
  EXPECT_FALSE(Object().GetErrorStatus().empty());
  EXPECT_EQ(Object().PivoGetFile(L"C:\\missing.bin", L"pub\\x.bin"), 1);
  // The object's own server wins over the library's.
  EXPECT_FALSE(Object().SetFileTransferInfo(L"127.0.0.1:1", L"anonymous", L"guest"));
  // Once the object has its own server set, sends go there and no longer to the library's server,
  // so this send fails.
  EXPECT_NE(Object().PivoSendFile(L"pub\\image.bin", L"C:\\again.bin", nullptr), 0);
}

// Only regular files whose extension is "reg" in any case are sent: two.REG goes, three.ini stays,
// and the folder named folder.reg is not copied.
TEST_F(TerminalTest, CopyAllSendsTheFilesWithTheExtension) {
  Start("2", "NT");
  WriteFile(ServerFolder() / "pkg" / "one.reg", "1");
  WriteFile(ServerFolder() / "pkg" / "two.REG", "2");
  WriteFile(ServerFolder() / "pkg" / "three.ini", "3");
  fs::create_directories(ServerFolder() / "pkg" / "folder.reg");
  fs::create_directories(Disk() / "target");

  EXPECT_EQ(Object().PivoCopyAll(Wide(ServerFolder() / "pkg").c_str(), L"C:\\target", L"reg"), 0);
  EXPECT_EQ(ReadFile(Disk() / "target" / "one.reg"), "1");
  EXPECT_EQ(ReadFile(Disk() / "target" / "two.REG"), "2");
  EXPECT_FALSE(fs::exists(Disk() / "target" / "three.ini"));
  EXPECT_FALSE(fs::exists(Disk() / "target" / "folder.reg"));
  // Sends into a folder the terminal does not have fail one by one.
  EXPECT_EQ(Object().PivoCopyAll(Wide(ServerFolder() / "pkg").c_str(), L"C:\\absent", L"reg"), 2);
}

TEST_F(TerminalTest, ProfilesOnTheTerminal) {
  Start("3", "NT");
  // Two sections are written to the same file so that deleting one can be checked against the
  // other.
  EXPECT_EQ(Object().PivoSetProfile(L"Boot", L"Image", L"C:\\term.ini", L"linux"), 0);
  EXPECT_EQ(Object().PivoSetProfile(L"Other", L"Key", L"C:\\term.ini", L"v"), 0);
  wchar_t value[kAgentPayloadSize] = {};
  EXPECT_EQ(Object().PivoGetProfile(L"Boot", L"Image", L"C:\\term.ini", value, kAgentPayloadSize), 0);
  EXPECT_STREQ(value, L"linux");
  // After the section is deleted, reading its key gives 1, and deleting a section in a missing
  // file also gives 1.
  EXPECT_EQ(Object().PivoDeleteSection(L"C:\\term.ini", L"Boot"), 0);
  EXPECT_EQ(Object().PivoGetProfile(L"Boot", L"Image", L"C:\\term.ini", value, kAgentPayloadSize), 1);
  EXPECT_EQ(Object().PivoDeleteSection(L"C:\\missing.ini", L"Boot"), 1);
  // The agent refuses a key that would write another line; every attempt
  // fails the same way.
  EXPECT_EQ(Object().PivoSetProfile(L"Boot", L"a=b", L"C:\\term.ini", L"v"), 1);
}

}  // namespace
