/*
 * Checks that an edit rewrites only the lines it concerns and keeps the file's comments, spacing
 * and line-end style, and that deletes reach every copy of a key or section. Bare names must go to
 * etc_dir, and names or values that would break or inject lines are refused without touching the
 * file. File-system errors must come back as codes, and concurrent threads and forked processes
 * must lose no key. Files in an administrators' folder must keep their group and restricted mode.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/files/file_content.h"
#include "platform/fs/files/file_ops.h"
#include "platform/fs/paths/roots.h"
#include "platform/profile/profile.h"
#include "platform/text/text.h"
#include "testing/temp_root.h"

namespace tolmira::profile {
namespace {

// Holds an inline comment after a value, an indented key, comments and blank lines, so each case
// shows which of them an edit touches.
constexpr const char* kOriginal =
    "; settings of the repository\r\n"
    "[Repo]\r\n"
    "Path = \\\\srv\\rep   ; where it lives\r\n"
    "; the user\r\n"
    "User=admin\r\n"
    "\r\n"
    "[Ports]\r\n"
    "  WOLPORT=2344\r\n"
    "; trailing comment of Ports\r\n"
    "\r\n";

class ProfileWrite : public ::testing::Test {
 protected:
  ProfileWrite() { fs::make_directories(L"C:\\cfg"); }
  // A failing ASSERT here returns only from this helper, not from the test.
  void write_file(const std::string& bytes) { ASSERT_EQ(fs::replace_file(file_, bytes), ERROR_SUCCESS); }
  std::string file_bytes() { return *fs::read_file(file_); }

  testing::TempRoot temp_;
  const std::wstring file_ = L"C:\\cfg\\edit.ini";
};

TEST_F(ProfileWrite, ChangesOnlyTheLinesConcerned) {
  // Names match without regard to case but keep the file's spelling. A new key goes after the last
  // key line and before the trailing comment. A deleted key takes only its own line, while a
  // deleted section takes its comments and blank line with it. A replaced section loses its
  // comments but keeps its trailing blank line.
  const struct {
    const char* name;
    std::function<LONG(const std::wstring&)> edit;
    const char* expected;
  } cases[] = {
      {"existing key keeps its place and spelling",
       [](const std::wstring& f) { return write_string(f, L"repo", L"USER", L"root"); },
       "; settings of the repository\r\n[Repo]\r\nPath = \\\\srv\\rep   ; where it lives\r\n"
       "; the user\r\nUser=root\r\n\r\n[Ports]\r\n  WOLPORT=2344\r\n; trailing comment of Ports\r\n\r\n"},
      {"new key follows the section's last key",
       [](const std::wstring& f) { return write_string(f, L"Ports", L"PrivProtPORT", L"2343"); },
       "; settings of the repository\r\n[Repo]\r\nPath = \\\\srv\\rep   ; where it lives\r\n"
       "; the user\r\nUser=admin\r\n\r\n[Ports]\r\n  WOLPORT=2344\r\nPrivProtPORT=2343\r\n"
       "; trailing comment of Ports\r\n\r\n"},
      {"new section ends the file",
       [](const std::wstring& f) { return write_string(f, L"FTP", L"Path", L"fw"); },
       "; settings of the repository\r\n[Repo]\r\nPath = \\\\srv\\rep   ; where it lives\r\n"
       "; the user\r\nUser=admin\r\n\r\n[Ports]\r\n  WOLPORT=2344\r\n; trailing comment of Ports\r\n\r\n"
       "[FTP]\r\nPath=fw\r\n"},
      {"deleted key",
       [](const std::wstring& f) { return delete_key(f, L"REPO", L"path"); },
       "; settings of the repository\r\n[Repo]\r\n; the user\r\nUser=admin\r\n\r\n[Ports]\r\n"
       "  WOLPORT=2344\r\n; trailing comment of Ports\r\n\r\n"},
      {"deleted section",
       [](const std::wstring& f) { return delete_section(f, L"Repo"); },
       "; settings of the repository\r\n[Ports]\r\n  WOLPORT=2344\r\n; trailing comment of Ports\r\n\r\n"},
      {"replaced section keeps its trailing empty line",
       [](const std::wstring& f) { return write_section(f, L"Repo", {L"A=1", L"B=2"}); },
       "; settings of the repository\r\n[Repo]\r\nA=1\r\nB=2\r\n\r\n[Ports]\r\n  WOLPORT=2344\r\n"
       "; trailing comment of Ports\r\n\r\n"},
      {"new whole section", [](const std::wstring& f) { return write_section(f, L"AddOn", {L"001122334455=x"}); },
       "; settings of the repository\r\n[Repo]\r\nPath = \\\\srv\\rep   ; where it lives\r\n"
       "; the user\r\nUser=admin\r\n\r\n[Ports]\r\n  WOLPORT=2344\r\n; trailing comment of Ports\r\n\r\n"
       "[AddOn]\r\n001122334455=x\r\n"},
      {"nothing to delete", [](const std::wstring& f) { return delete_key(f, L"Repo", L"none"); }, kOriginal},
  };
  for (const auto& c : cases) {
    // Each case starts again from the same original bytes.
    write_file(kOriginal);
    EXPECT_EQ(c.edit(file_), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(file_bytes(), c.expected) << c.name;
  }
}

TEST_F(ProfileWrite, DeletesEveryCopyOfAKeyAndOfASection) {
  write_file("[A]\nk=1\nK=2\nx=3\n[B]\nk=4\n[a]\nk=5\n");
  // The key goes in both spellings and from the repeated [a] as well, while [B] keeps its k.
  EXPECT_EQ(delete_key(file_, L"a", L"k"), ERROR_SUCCESS);
  EXPECT_EQ(read_string(file_, L"A", L"k", L"gone"), L"gone");
  EXPECT_EQ(delete_section(file_, L"A"), ERROR_SUCCESS);
  // Both [A] and [a] are gone, leaving [B] alone.
  EXPECT_EQ(file_bytes(), "[B]\nk=4\n");
}

TEST_F(ProfileWrite, KeepsTheFilesLineEndStyle) {
  // A new line ends the way the file's lines do, and a last line without an ending gets one first.
  // An empty file uses CRLF, and a key before any section stays ahead of the new section.
  const struct {
    const char* original;
    const char* expected;
  } cases[] = {
      {"[S]\nk=1\n", "[S]\nk=1\nn=2\n"},
      {"[S]\nk=1", "[S]\nk=1\nn=2\n"},
      {"[S]\r\nk=1", "[S]\r\nk=1\r\nn=2\r\n"},
      {"", "[S]\r\nn=2\r\n"},
      {"k=1\n", "k=1\n[S]\nn=2\n"},
  };
  for (const auto& c : cases) {
    write_file(c.original);
    EXPECT_EQ(write_string(file_, L"S", L"n", L"2"), ERROR_SUCCESS) << c.original;
    EXPECT_EQ(file_bytes(), c.expected) << c.original;
  }
  EXPECT_EQ(write_string(L"C:\\cfg\\new.ini", "S", "k", "v"), ERROR_SUCCESS);
  // A file created by the write uses CRLF.
  EXPECT_EQ(*fs::read_file(L"C:\\cfg\\new.ini"), "[S]\r\nk=v\r\n");
}

TEST_F(ProfileWrite, BareNamesLiveInTheWindowsDirectory) {
  EXPECT_EQ(write_string(L"MGTLog.ini", L"Misc", L"MGTLogDir", L"C:\\logs"), ERROR_SUCCESS);
  EXPECT_EQ(*fs::read_file(fs::etc_dir() / "MGTLog.ini"), "[Misc]\r\nMGTLogDir=C:\\logs\r\n");
  // A name that differs only in case edits the same file.
  EXPECT_EQ(write_string(L"mgtlog.ini", L"Misc", L"PINGTTL", L"64"), ERROR_SUCCESS);
  EXPECT_EQ(read_string(L"MGTLOG.INI", L"misc", L"pingttl"), L"64");
}

TEST_F(ProfileWrite, RefusesWritesThatWouldChangeOtherLines) {
  write_file(kOriginal);
  const struct {
    const wchar_t* section;
    const wchar_t* key;
    std::wstring value;
  } cases[] = {
      {L"Repo", L"User", L"root\r\n[Injected]"}, {L"Repo", L"User", L"a\nb"},
      {L"Repo", L"User", std::wstring(L"a\0b", 3)}, {L"Re]po", L"User", L"x"},
      {L"Repo\n", L"User", L"x"},                 {L"Repo", L"Us=er", L"x"},
      {L"Repo", L"", L"x"},                       {L"Repo", L"  ", L"x"},
      {L"Repo", L"[User", L"x"},                  {L"Repo", L";User", L"x"},
  };
  // Refused are line breaks or a NUL in any part, ']' in a section, '=' in a key, and keys that
  // are empty, blank or start with '[' or ';'.
  for (const auto& c : cases) {
    EXPECT_EQ(write_string(file_, c.section, c.key, c.value), ERROR_INVALID_PARAMETER)
        << text::narrow(c.section) << "/" << text::narrow(c.key);
  }
  // A section line that starts with '[' or holds a line break is refused too.
  EXPECT_EQ(write_section(file_, L"Repo", {L"a=1", L"[Other]"}), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(write_section(file_, L"Repo", {L"a=1\r\nb=2"}), ERROR_INVALID_PARAMETER);
  // No refused call changed a byte.
  EXPECT_EQ(file_bytes(), kOriginal);
}

TEST_F(ProfileWrite, ReportsFileSystemFailures) {
  write_file(kOriginal);
  ::chmod((temp_.path() / "drives/c/cfg/edit.ini").c_str(), 0444);
  // C:\cfg\edit.ini maps to drives/c/cfg/edit.ini under the temp root, which the chmod made
  // read-only.
  EXPECT_EQ(write_string(file_, L"Repo", L"User", L"x"), ERROR_ACCESS_DENIED);
  // Only bare names get their directory made, so a missing C:\none is an error.
  EXPECT_EQ(write_string(L"C:\\none\\x.ini", L"S", L"k", L"v"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(write_string(L"C:\\..\\x.ini", L"S", L"k", L"v"), ERROR_BAD_PATHNAME);
  // With nothing to delete there is no write, so no file is created.
  EXPECT_EQ(delete_section(L"C:\\cfg\\missing.ini", L"S"), ERROR_SUCCESS);
  EXPECT_FALSE(fs::file_exists(L"C:\\cfg\\missing.ini"));
}

TEST_F(ProfileWrite, ConcurrentWritersLoseNoKey) {
  // Each thread writes its own keys; a lost update would leave fewer than 160 keys.
  constexpr int kThreads = 8;
  constexpr int kKeys = 20;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([this, t] {
      for (int k = 0; k < kKeys; ++k) {
        const std::wstring key = L"t" + std::to_wstring(t) + L"k" + std::to_wstring(k);
        EXPECT_EQ(write_string(file_, L"S", key, std::to_wstring(k)), ERROR_SUCCESS);
      }
    });
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(key_names(file_, L"S").size(), static_cast<std::size_t>(kThreads * kKeys));
}

TEST_F(ProfileWrite, ConcurrentProcessesLoseNoKey) {
  constexpr int kProcesses = 4;
  constexpr int kKeys = 20;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child counts its failed writes and reports the count as its exit status; _exit skips the
    // atexit handlers and static destructors it shares with the test runner.
    if (pid == 0) {
      int failures = 0;
      for (int k = 0; k < kKeys; ++k) {
        const std::wstring key = L"p" + std::to_wstring(p) + L"k" + std::to_wstring(k);
        failures += write_string(file_, L"S", key, L"v") != ERROR_SUCCESS;
      }
      ::_exit(failures);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // All 80 keys, four processes times twenty, must survive.
  EXPECT_EQ(key_names(file_, L"S").size(), static_cast<std::size_t>(kProcesses * kKeys));
}

// Settings hold passwords: in a folder that the platform root's set-up
// keeps for its administrators (their group, set-group-id, nothing for
// others), an INI file made under a common umask is theirs only, and one
// rewritten keeps its group and mode (new files were once readable by all).
TEST_F(ProfileWrite, SettingsInTheAdministratorsFolderStayTheirs) {
  const std::filesystem::path folder = temp_.path() / "drives/c/cfg";
  constexpr gid_t kAdministrators = 64831;
  // The group can be set only when running as root; otherwise the folder is only set to 0770 and
  // the mode is still checked.
  const bool grouped = ::geteuid() == 0 && ::chown(folder.c_str(), 0, kAdministrators) == 0;
  // 02770 adds set-group-id, so files made in the folder take the folder's group.
  ASSERT_EQ(::chmod(folder.c_str(), grouped ? 02770 : 0770), 0);
  // A umask of 022 alone would leave new files readable by others.
  const mode_t umask_before = ::umask(022);
  const auto status = [&](const char* name) {
    struct stat now {};
    EXPECT_EQ(::stat((folder / name).c_str(), &now), 0) << name;
    return now;
  };
  ASSERT_EQ(write_string(L"C:\\cfg\\swrep.ini", L"SWREP", L"PASSWORD", L"7A6B"), ERROR_SUCCESS);
  // No permission bit outside 0660 may be set; a mode of 0644, for one, would leave 0004 and fail.
  EXPECT_EQ(status("swrep.ini").st_mode & 07777 & ~0660u, 0u);
  if (grouped) {
    EXPECT_EQ(status("swrep.ini").st_gid, kAdministrators);
  }

  ASSERT_EQ(::chmod((folder / "swrep.ini").c_str(), 0660), 0);
  ASSERT_EQ(write_string(L"C:\\cfg\\swrep.ini", L"SWREP", L"PASSWORD", L"7A6C"), ERROR_SUCCESS);
  // A rewrite keeps the exact mode 0660 it found.
  EXPECT_EQ(status("swrep.ini").st_mode & 07777, 0660u);
  if (grouped) {
    EXPECT_EQ(status("swrep.ini").st_gid, kAdministrators);
  }
  ::umask(umask_before);
}

}  // namespace
}  // namespace tolmira::profile
