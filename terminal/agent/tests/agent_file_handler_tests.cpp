// The file requests against a hostile disk: links that lead out of it,
// links copied to another depth, refused reads, copies and appends into
// themselves, and FTP transfer texts that try to add settings.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "protocol/agent/agent_codes.h"
#include "terminal/agent/handlers/agent_handlers.h"
#include "testing/agent/ftp_server_peer.h"
#include "testing/temp_root.h"

namespace {

namespace fs = std::filesystem;

class AgentFileHandlerTest : public ::testing::Test {
 protected:
  AgentFileHandlerTest() { options.root = disk.Root(); }

  fs::path Disk() const { return temp.path() / "disk"; }
  fs::path CreatedDisk() const {
    fs::create_directories(Disk());
    return Disk();
  }
  fs::path Outside() const { return temp.path() / "outside"; }

  AGENT_PACKET Call(AgentHandler handler, std::int32_t command, std::initializer_list<std::string_view> texts,
                    std::int32_t argument = 0, std::int32_t count = 0) {
    AGENT_PACKET request;
    request.command = command;
    request.argument = argument;
    request.count = count;
    SetPayloadTexts(request, texts);
    AGENT_PACKET reply;
    reply.command = command;
    handler(AgentContext{options, disk, &session}, request, reply);
    return reply;
  }

  // Uploads `content` (shorter than one block) in blocks, as a version-2
  // server does: the first block names the file, the next one is the last.
  std::int32_t Upload(std::string_view name, const std::string& content) {
    const AGENT_PACKET opened = Call(HandleSendChunk, AGENT_SEND_CHUNK, {name});
    if (opened.status != 0) return opened.status;
    return Call(HandleSendChunk, AGENT_SEND_CHUNK, {content}, 1, static_cast<std::int32_t>(content.size())).status;
  }

  tolmira::testing::TempRoot temp;
  AgentOptions options;
  AgentSessionState session;
  const TerminalDisk disk{CreatedDisk()};
};

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_F(AgentFileHandlerTest, ADanglingLinkLeadsNoWriteOutOfTheDisk) {
  fs::create_directory_symlink("../outside", Disk() / "away");
  fs::create_symlink("../outside.txt", Disk() / "dangling");
  std::ofstream(Disk() / "part.txt") << "tail";

  EXPECT_NE(Upload("c:\\dangling", "uploaded"), 0);
  EXPECT_NE(Call(HandleAppendFile, AGENT_APPEND_FILE, {"c:\\dangling", "c:\\part.txt"}).status, 0);
  EXPECT_NE(Upload("c:\\away\\file.txt", "uploaded"), 0);
  EXPECT_FALSE(fs::exists(temp.path() / "outside.txt"));
  EXPECT_FALSE(fs::exists(Outside()));
}

TEST_F(AgentFileHandlerTest, ADanglingLinkInsideTheDiskCreatesItsTarget) {
  fs::create_directories(Disk() / "etc");
  fs::create_symlink("../data/new.txt", Disk() / "etc" / "new.txt");
  fs::create_directories(Disk() / "data");

  EXPECT_EQ(Upload("/etc/new.txt", "through the link"), 0);
  EXPECT_EQ(Read(Disk() / "data" / "new.txt"), "through the link");
  EXPECT_TRUE(fs::is_symlink(Disk() / "etc" / "new.txt"));
}

TEST_F(AgentFileHandlerTest, DeletingALinkRemovesTheLinkNotItsTarget) {
  std::ofstream(Disk() / "kept.txt") << "kept";
  fs::create_symlink("kept.txt", Disk() / "link");
  EXPECT_EQ(Call(HandleDeleteFile, AGENT_DELETE_FILE, {"c:\\link"}).status, 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(Disk() / "link")));
  EXPECT_EQ(Read(Disk() / "kept.txt"), "kept");
}

TEST_F(AgentFileHandlerTest, ABlockReadOfARefusedPathFails) {
  std::ofstream(temp.path() / "secret.txt") << "secret";
  for (const char* path : {"c:\\..\\secret.txt", "d:\\secret.txt", "c:\\missing.txt"}) {
    const AGENT_PACKET reply = Call(HandleFileChunk, AGENT_FILE_CHUNK, {path});
    EXPECT_NE(reply.status, 0) << path;
    EXPECT_EQ(reply.count, 0) << path;
  }
}

TEST_F(AgentFileHandlerTest, ASavedTreeKeepsWhereItsRelativeLinksLead) {
  // a/b/up leads two folders up to the top's file; copied one level higher,
  // an unchanged link would lead beside the disk.
  fs::create_directories(Disk() / "a" / "b");
  std::ofstream(Disk() / "x.txt") << "top";
  std::ofstream(Disk() / "a" / "b" / "file.txt") << "file";
  fs::create_symlink("../../x.txt", Disk() / "a" / "b" / "up");
  fs::create_symlink("file.txt", Disk() / "a" / "b" / "near");

  ASSERT_EQ(Call(HandleSaveTree, AGENT_SAVE_TREE, {"c:\\a\\b", "c:\\c"}).status, 0);
  EXPECT_EQ(Read(Disk() / "c" / "file.txt"), "file");
  ASSERT_TRUE(fs::is_symlink(Disk() / "c" / "up"));
  EXPECT_EQ(fs::weakly_canonical(Disk() / "c" / "up"), fs::canonical(Disk() / "x.txt"));
  // A link to a file of the copied tree still leads to the original.
  EXPECT_EQ(fs::weakly_canonical(Disk() / "c" / "near"), fs::canonical(Disk() / "a" / "b" / "file.txt"));
  // The next upload through the copied link lands inside the disk.
  EXPECT_EQ(Upload("c:\\c\\up", "again"), 0);
  EXPECT_EQ(Read(Disk() / "x.txt"), "again");
}

TEST_F(AgentFileHandlerTest, ASavedTreeRefusesALinkThatLeadsOut) {
  fs::create_directories(Disk() / "a");
  fs::create_symlink("../../outside", Disk() / "a" / "out");
  EXPECT_EQ(Call(HandleSaveTree, AGENT_SAVE_TREE, {"c:\\a", "c:\\copy"}).status, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(fs::exists(fs::symlink_status(Disk() / "copy" / "out")));
}

TEST_F(AgentFileHandlerTest, ASavedTreeIsNeverCopiedIntoItself) {
  fs::create_directories(Disk() / "a" / "sub");
  std::ofstream(Disk() / "a" / "f.txt") << "f";
  for (const auto& [source, target] : {std::pair{"c:\\a", "c:\\a\\sub\\copy"}, std::pair{"c:\\a", "c:\\A"},
                                       std::pair{"c:\\.", "c:\\copy"}}) {
    EXPECT_EQ(Call(HandleSaveTree, AGENT_SAVE_TREE, {source, target}).status, ERROR_INVALID_PARAMETER)
        << source << " into " << target;
  }
  EXPECT_FALSE(fs::exists(Disk() / "a" / "sub" / "copy"));
  EXPECT_FALSE(fs::exists(Disk() / "copy"));
}

// Keeps the files this process writes below `bytes` while it lives: a
// write beyond fails with EFBIG, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_before);
    rlimit limited = m_before;
    limited.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_before); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_before{};
};

// A file appended to itself, by any name that reaches it, is refused and
// stays as it was (it once grew until the disk was full, answered success).
TEST_F(AgentFileHandlerTest, AFileIsNeverAppendedToItself) {
  const FileSizeLimit limit(8 << 20);
  const std::string content(256 * 1024, 'x');
  std::ofstream(Disk() / "log.txt", std::ios::binary) << content;
  fs::create_symlink("log.txt", Disk() / "link");
  fs::create_hard_link(Disk() / "log.txt", Disk() / "hard.txt");
  for (const char* other : {"c:\\log.txt", "c:\\LOG.TXT", "c:\\link", "c:\\hard.txt"}) {
    EXPECT_EQ(Call(HandleAppendFile, AGENT_APPEND_FILE, {"c:\\log.txt", other}).status, ERROR_INVALID_PARAMETER)
        << other;
    EXPECT_EQ(fs::file_size(Disk() / "log.txt"), content.size()) << other;
  }
}

TEST_F(AgentFileHandlerTest, AnAppendThatCannotBeWrittenFails) {
  std::ofstream(Disk() / "big.txt", std::ios::binary) << std::string(512 * 1024, 'y');
  std::ofstream(Disk() / "small.txt", std::ios::binary) << "head";
  const FileSizeLimit limit(64 * 1024);
  EXPECT_NE(Call(HandleAppendFile, AGENT_APPEND_FILE, {"c:\\small.txt", "c:\\big.txt"}).status, 0);
}

// FTP transfers whose texts carry settings of the FTP client after a line
// break: a user or password with a control character is refused before
// the client runs, and a path's line break stays inside its value. Nothing
// is written outside the disk, and no file outside it is sent (these once
// wrote and sent files anywhere, and answered success).
TEST_F(AgentFileHandlerTest, AnFtpTransfersTextsAddNoSettings) {
  if (!FtpServerAvailable()) GTEST_SKIP() << "no FTP server on this machine";
  FtpServerPeer ftp;
  std::ofstream(ftp.Pub() / "image.bin", std::ios::binary) << "image";
  fs::create_directories(Outside());
  std::ofstream(Outside() / "secret.txt") << "secret";
  std::ofstream(Disk() / "local.txt") << "local";
  const std::string written = (Outside() / "written").string();
  const std::string secret = (Outside() / "secret.txt").string();
  struct Case {
    AgentHandler handler;
    std::int32_t command;
    std::string user, password, source, destination;
    bool refused;
  };
  // A setting line pairs a second URL with a second file, as the client
  // pairs them in order.
  const std::string image = "ftp://" + ftp.Address() + "/pub/image.bin";
  const std::string fetch = "\nurl = " + image + "\noutput = " + written + "\n";
  const std::string send = "\nurl = ftp://" + ftp.Address() + "/pub/stolen.txt\nupload-file = " + secret + "\n";
  const Case cases[] = {
      {HandleSendFile, AGENT_SEND_FILE, "anonymous", "guest" + fetch, "pub/image.bin", "c:\\a.bin", true},
      {HandleSendFile, AGENT_SEND_FILE, "anonymous" + fetch, "guest", "pub/image.bin", "c:\\b.bin", true},
      {HandleSendFile, AGENT_SEND_FILE, "anonymous", "gu\x01est", "pub/image.bin", "c:\\c.bin", true},
      {HandleGetFile, AGENT_GET_FILE, "anonymous", "guest" + send, "c:\\local.txt", "pub/up.txt", true},
      {HandleSendFile, AGENT_SEND_FILE, "anonymous", "guest", "pub/image.bin", "c:\\d" + fetch, false},
      {HandleGetFile, AGENT_GET_FILE, "anonymous", "guest", "c:\\local.txt", "pub/e" + send, false},
  };
  for (const Case& c : cases) {
    const AGENT_PACKET reply = Call(c.handler, c.command, {"FTP", ftp.Address(), c.user, c.password, c.source,
                                                          c.destination});
    if (c.refused) {
      EXPECT_EQ(reply.status, ERROR_INVALID_PARAMETER) << c.user << " " << c.password;
    }
    std::vector<fs::path> outside;
    for (const auto& entry : fs::directory_iterator(Outside())) outside.push_back(entry.path().filename());
    EXPECT_EQ(outside, std::vector<fs::path>{"secret.txt"}) << c.user << " " << c.password << " " << c.destination;
    for (const auto& entry : fs::directory_iterator(ftp.Pub())) {
      EXPECT_NE(Read(entry.path()), "secret") << entry.path();
    }
  }
  // The same transfers without the attack go through.
  EXPECT_EQ(Call(HandleSendFile, AGENT_SEND_FILE, {"FTP", ftp.Address(), "anonymous", "guest", "pub/image.bin",
                                                  "c:\\image.bin"})
                .status,
            0);
  EXPECT_EQ(Read(Disk() / "image.bin"), "image");
}

}  // namespace
