/*
 * Tests copy_with_progress under a temporary root whose drive C holds a src folder with a
 * patterned file and an empty one. The tests check that content, mode and modification time are
 * carried over, that progress starts at 0 and ends at the full size, that cancelling leaves any
 * target as it was, and that each failure gives its Win32 code. Paths are spelled in Windows form,
 * so each one goes through the drive mapping.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <utility>
#include <vector>

#include "platform/fs/files/file_copy.h"
#include "platform/fs/tests/test_files.h"
#include "testing/temp_root.h"

namespace tolmira::fs {
namespace {

namespace stdfs = std::filesystem;
using fixture::read_bytes;
using fixture::write_bytes;
using Calls = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

std::string pattern_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  // A byte depends on i both modulo 256 and through i/251, so a block written 256 bytes off its
  // place would not match.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

std::size_t entries_in(const stdfs::path& folder) {
  return static_cast<std::size_t>(std::distance(stdfs::directory_iterator(folder), stdfs::directory_iterator()));
}

// Options whose progress routine records every call and lets the copy go on.
CopyOptions recording(Calls& calls) {
  CopyOptions options;
  // The routine holds calls by reference, so the vector must outlive the options.
  options.progress = [&calls](std::uint64_t copied, std::uint64_t total) {
    calls.emplace_back(copied, total);
    return true;
  };
  return options;
}

class FileCopy : public ::testing::Test {
 protected:
  // Mode 0640 and a fixed modification time are values the copy must carry over to its target.
  FileCopy() {
    write_bytes(dir_ / "big.bin", content_);
    write_bytes(dir_ / "empty.bin", "");
    ::chmod((dir_ / "big.bin").c_str(), 0640);
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, (dir_ / "big.bin").c_str(), times, 0);
  }

  tolmira::testing::TempRoot temp_;
  stdfs::path dir_ = temp_.path() / "drives/c/src";
  // An odd size, so it is not a whole number of any power-of-two buffer.
  std::string content_ = pattern_bytes(300 * 1024 + 17);
};

TEST_F(FileCopy, CopiesContentPermissionsAndTimeReportingProgress) {
  Calls calls;
  const CopyOptions options = recording(calls);
  // The source is spelled "SRC" while the folder is src, so it is found only by matching without
  // regard to case.
  ASSERT_EQ(copy_with_progress(L"C:\\SRC\\big.bin", L"C:\\src\\copy.bin", options), ERROR_SUCCESS);
  EXPECT_EQ(read_bytes(dir_ / "copy.bin"), content_);
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "copy.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640U);
  EXPECT_EQ(st.st_mtime, 1000000000);

  // Three calls at least: 0 first, the size last and, since counts rise strictly, one or more in
  // between.
  ASSERT_GE(calls.size(), 3U);
  const std::uint64_t size = content_.size();
  EXPECT_EQ(calls.front(), (std::pair<std::uint64_t, std::uint64_t>{0, size}));
  EXPECT_EQ(calls.back(), (std::pair<std::uint64_t, std::uint64_t>{size, size}));
  for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_GT(calls[i].first, calls[i - 1].first);
}

TEST_F(FileCopy, EmptyFileReportsOnceWithZeroSize) {
  Calls calls;
  const CopyOptions options = recording(calls);
  ASSERT_EQ(copy_with_progress(L"C:\\src\\empty.bin", L"C:\\src\\e2.bin", options), ERROR_SUCCESS);
  // An empty file gives exactly one report, {0, 0}, and not a separate start and end.
  EXPECT_EQ(calls, (Calls{{0, 0}}));
  EXPECT_EQ(read_bytes(dir_ / "e2.bin"), "");
}

TEST_F(FileCopy, CancelLeavesNoTargetAndKeepsAnExistingOne) {
  CopyOptions by_callback;
  // Lets the first report (0 copied) through and cancels at the next one, in the middle of the
  // copy.
  by_callback.progress = [](std::uint64_t copied, std::uint64_t) { return copied == 0; };
  EXPECT_EQ(copy_with_progress(L"C:\\src\\big.bin", L"C:\\src\\new.bin", by_callback), ERROR_REQUEST_ABORTED);
  EXPECT_FALSE(stdfs::exists(dir_ / "new.bin"));

  write_bytes(dir_ / "kept.bin", "previous");
  // A flag that is already set before the copy starts also stops it, and the existing target keeps
  // its old content.
  const std::atomic<bool> cancel{true};
  CopyOptions by_flag;
  by_flag.cancel = &cancel;
  EXPECT_EQ(copy_with_progress(L"C:\\src\\big.bin", L"C:\\src\\kept.bin", by_flag), ERROR_REQUEST_ABORTED);
  EXPECT_EQ(read_bytes(dir_ / "kept.bin"), "previous");
  // Three entries (big.bin, empty.bin and kept.bin): neither cancelled copy left a partial or
  // temporary file behind.
  EXPECT_EQ(entries_in(dir_), 3U);
}

TEST_F(FileCopy, ReportsWin32Codes) {
  write_bytes(dir_ / "exists.bin", "x");
  write_bytes(dir_ / "readonly.bin", "r");
  ::chmod((dir_ / "readonly.bin").c_str(), 0444);
  CopyOptions no_replace;
  no_replace.fail_if_exists = true;
  const struct {
    const char* name;
    const wchar_t* from;
    const wchar_t* to;
    CopyOptions options;
    LONG expected;
  } cases[] = {
      {"existing target refused", L"C:\\src\\big.bin", L"C:\\src\\exists.bin", no_replace, ERROR_FILE_EXISTS},
      {"missing source", L"C:\\src\\none.bin", L"C:\\src\\x.bin", {}, ERROR_FILE_NOT_FOUND},
      {"source in missing folder", L"C:\\none\\a", L"C:\\src\\x.bin", {}, ERROR_PATH_NOT_FOUND},
      {"target in missing folder", L"C:\\src\\big.bin", L"C:\\none\\x.bin", {}, ERROR_PATH_NOT_FOUND},
      {"folder as source", L"C:\\src", L"C:\\src\\x.bin", {}, ERROR_ACCESS_DENIED},
      {"onto itself", L"C:\\src\\big.bin", L"c:\\SRC\\BIG.BIN", {}, ERROR_SHARING_VIOLATION},
      {"read-only target", L"C:\\src\\big.bin", L"C:\\src\\readonly.bin", {}, ERROR_ACCESS_DENIED},
      {"escaping target", L"C:\\src\\big.bin", L"C:\\..\\x", {}, ERROR_BAD_PATHNAME},
  };
  for (const auto& c : cases) EXPECT_EQ(copy_with_progress(c.from, c.to, c.options), c.expected) << c.name;
  // None of the failed cases changed the source or the existing target.
  EXPECT_EQ(read_bytes(dir_ / "big.bin"), content_);
  EXPECT_EQ(read_bytes(dir_ / "exists.bin"), "x");
  // Without fail_if_exists, the default options replace an existing target.
  EXPECT_EQ(copy_with_progress(L"C:\\src\\big.bin", L"C:\\src\\exists.bin"), ERROR_SUCCESS);
  EXPECT_EQ(read_bytes(dir_ / "exists.bin"), content_);
}

}  // namespace
}  // namespace tolmira::fs
