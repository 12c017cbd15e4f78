// The file requests against a hostile disk: links that lead out of it,
// links copied to another depth, refused reads and copies into themselves.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/win_types.h"
#include "protocol/agent/agent_codes.h"
#include "terminal/agent/handlers/agent_handlers.h"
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

}  // namespace
