// Files written beside their targets: what a killed writer leaves is swept
// at the next process's first write in the folder, and a replaced file
// keeps who may read it.
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/fs/files/file_content.h"
#include "platform/fs/files/temp_files.h"
#include "platform/fs/tests/test_files.h"
#include "testing/temp_root.h"

namespace tolmira::fs {
namespace {

namespace stdfs = std::filesystem;
using fixture::read_bytes;
using fixture::write_bytes;

std::set<std::string> NamesIn(const stdfs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Runs `work` in a child process that then ends with the status it returns.
int InChild(const std::function<int()>& work) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(work());
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// A writer that is killed after its new file is made and half written.
pid_t KilledWriter(const stdfs::path& target) {
  const pid_t child = ::fork();
  if (child == 0) {
    auto replacement = FileReplacement::begin(PathText(target));
    if (replacement) replacement->write("half");
    ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// The leftover name a writer of that process would have made.
std::string BesideName(const std::string& target, pid_t writer, const char* suffix = ".new") {
  return "." + target + "." + std::to_string(writer) + "-0000ABCD" + suffix;
}

TEST(FileReplacement, WhatAKilledWriterLeftIsSweptAtTheFirstWriteOfTheNextProcess) {
  testing::TempRoot temp;
  const stdfs::path folder = temp.path() / "status";
  write_bytes(folder / "pending.ini", "[attempts]\n");
  const pid_t killed = KilledWriter(folder / "pending.ini");
  const std::set<std::string> left = NamesIn(folder);
  ASSERT_EQ(left.size(), 2u) << "the killed writer left its new file";
  // A writer at work in another process, waiting for the test to let it go.
  int release[2];
  ASSERT_EQ(::pipe(release), 0);
  const pid_t running = ::fork();
  if (running == 0) {
    ::close(release[1]);
    char byte;
    [[maybe_unused]] const auto ignored = ::read(release[0], &byte, 1);
    ::_exit(0);
  }
  ::close(release[0]);
  write_bytes(folder / BesideName("report.txt", running), "at work");
  write_bytes(folder / BesideName("copy.bin", killed, ".part"), "half a copy");
  // Names of no writer of ours, whatever they look like.
  const std::set<std::string> others = {".pending.ini.0000ABCD.new", "pending.ini.new",
                                        ".pending.ini." + std::to_string(killed) + "-XYZ.new",
                                        "." + std::to_string(killed) + "-0000ABCD.new", "notes.part"};
  for (const std::string& name : others) write_bytes(folder / name, "kept");
  stdfs::create_directories(folder / BesideName("folder", killed));

  ASSERT_EQ(replace_file(PathText(folder / "pending.ini"), "[attempts]\nremaining=2\n"), ERROR_SUCCESS);

  std::set<std::string> expected = others;
  expected.insert({"pending.ini", BesideName("report.txt", running), BesideName("folder", killed)});
  EXPECT_EQ(NamesIn(folder), expected);
  EXPECT_EQ(read_bytes(folder / "pending.ini"), "[attempts]\nremaining=2\n");
  ::close(release[1]);
  ::waitpid(running, nullptr, 0);
}

TEST(FileReplacement, ANewFileIsNoMoreOpenToOthersThanItsFolder) {
  testing::TempRoot temp;
  const mode_t before = ::umask(022);
  for (const auto& [folderMode, fileMode] : {std::pair<mode_t, mode_t>{0755, 0644}, {0770, 0640}, {0750, 0640}}) {
    const stdfs::path folder = temp.path() / std::to_string(folderMode);
    stdfs::create_directories(folder);
    ::chmod(folder.c_str(), folderMode);
    ASSERT_EQ(replace_file(PathText(folder / "db.ini"), "[Database]\n"), ERROR_SUCCESS);
    struct stat made {};
    ASSERT_EQ(::stat((folder / "db.ini").c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, fileMode) << "in a folder of mode " << std::oct << folderMode;
  }
  ::umask(before);
}

// Who rewrites a file, and what it then is: the owner, group and mode of the
// file before where the writer may give it those, else its group kept where
// the writer is a member of it, else no access for the group.
TEST(FileReplacement, ARewrittenFileKeepsItsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "changing owners needs root";
  constexpr uid_t kOwner = 64801, kWriter = 64802;
  constexpr gid_t kGroup = 64811, kOtherGroup = 64812;
  const struct {
    const char* name;
    uid_t writer;
    gid_t writerGroup;
    uid_t owner;
    gid_t group;
    mode_t mode;
  } cases[] = {
      {"root keeps everything", 0, 0, kOwner, kGroup, 0640},
      {"a member of the group keeps it", kWriter, kGroup, kWriter, kGroup, 0660},
      {"a stranger to the group takes its access", kWriter, kOtherGroup, kWriter, kOtherGroup, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempRoot temp;
    ASSERT_EQ(::chmod(temp.path().c_str(), 0755), 0);
    const stdfs::path folder = temp.path() / "settings";
    stdfs::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const stdfs::path file = folder / "swrep.ini";
    write_bytes(file, "old");
    ASSERT_EQ(::chown(file.c_str(), kOwner, kGroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.writer == 0 ? 0640 : 0660), 0);
    const int status = InChild([&] {
      if (c.writer != 0 && (::setgroups(1, &c.writerGroup) != 0 || ::setresgid(c.writerGroup, c.writerGroup, c.writerGroup) != 0 ||
                            ::setresuid(c.writer, c.writer, c.writer) != 0)) {
        return 2;
      }
      return replace_file(PathText(file), "new") == ERROR_SUCCESS ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat now {};
    ASSERT_EQ(::stat(file.c_str(), &now), 0);
    EXPECT_EQ(now.st_uid, c.owner);
    EXPECT_EQ(now.st_gid, c.group);
    EXPECT_EQ(now.st_mode & 07777, c.mode);
    EXPECT_EQ(read_bytes(file), "new");
  }
}

}  // namespace
}  // namespace tolmira::fs
