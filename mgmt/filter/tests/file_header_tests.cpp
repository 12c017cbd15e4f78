// The header test and mending of the files the filter reads, and what it
// refuses to mend.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "mgmt/filter/FileHeader.h"
#include "mgmt/filter/FilterIniFileTypes.h"
#include "testing/temp_root.h"

namespace {

using namespace std::string_literals;

const std::string kBody = "[\0A\0]\0\r\0\n\0"s;  // "[A]" CR LF in UTF-16LE

// Truncates the file, so each case starts from its own content.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FileHeaderTest : public ::testing::Test {
 protected:
  tolmira::testing::TempRoot root_;
  std::filesystem::path file_ = root_.path() / "file.reg";
};

// A missing or bare byte-order mark is replaced by the full header and the rest is kept. The mark
// and CR alone are mended into the header followed by that CR again, but the same four bytes
// followed by A are kept as they are.
TEST_F(FileHeaderTest, MendsOrKeepsTheHeader) {
  const std::string header(kFileHeader);
  const struct {
    const char* what;
    std::string before;
    std::string after;
  } cases[] = {
      {"no byte-order mark", kBody, header + kBody},
      {"byte-order mark without line end", "\xFF\xFE"s + kBody, header + kBody},
      {"byte-order mark alone", "\xFF\xFE"s, header},
      {"four header bytes only", "\xFF\xFE\r\0"s, header + "\r\0"s},
      {"header present", header + kBody, header + kBody},
      {"first four bytes decide", "\xFF\xFE\r\0A\0"s + kBody, "\xFF\xFE\r\0A\0"s + kBody},
  };
  for (const auto& c : cases) {
    WriteBytes(file_, c.before);
    EXPECT_EQ(MendHeader(file_), c.after) << c.what;
    // Both the returned bytes and the file itself must hold the mended text.
    EXPECT_EQ(ReadBytes(file_), c.after) << c.what;
  }
}

// Refused cases: an odd length, an unpaired surrogate at either end, a zero unit, or 8-bit text,
// even when its length is even.
TEST_F(FileHeaderTest, RefusesWhatIsNotUtf16Text) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"one byte", "\xFF"},
      {"odd byte count", "\xFF\xFE"s + kBody + "x"},
      {"odd byte count without mark", kBody + "x"},
      {"8-bit registry file", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n"},
      {"8-bit file of even length", "Windows Registry Editor Version 5.00\r\n"},
      {"high surrogate cut off", "\xFF\xFE"s + kBody + "\x3D\xD8"},
      {"lone low surrogate", "\xFF\xFE"s + kBody + "\x00\xDC"s + kBody},
      {"zero character", "\xFF\xFE"s + kBody + "\0\0"s},
  };
  for (const auto& c : cases) {
    WriteBytes(file_, c.bytes);
    EXPECT_THROW(MendHeader(file_), FileReadException) << c.what;
    EXPECT_EQ(ReadBytes(file_), c.bytes) << c.what << ": the file is left as it was";
  }
}

TEST_F(FileHeaderTest, AMissingFileCannotBeRead) {
  EXPECT_THROW(MendHeader(root_.path() / "missing.reg"), FileReadException);
  // A folder is refused just like a missing file.
  EXPECT_THROW(MendHeader(root_.path()), FileReadException);
}

TEST_F(FileHeaderTest, AReadOnlyFileCannotBeMended) {
  WriteBytes(file_, kBody);
  // With no write permission for the owner, the mend must fail as a write and leave the content as
  // it was.
  std::filesystem::permissions(file_, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  EXPECT_THROW(MendHeader(file_), FileWriteException);
  EXPECT_EQ(ReadBytes(file_), kBody);
}

TEST_F(FileHeaderTest, CreatesAFileHoldingOnlyTheHeader) {
  WriteBytes(file_, "old content");
  CreateWithHeader(file_);
  EXPECT_EQ(ReadBytes(file_), std::string(kFileHeader));
  // The parent folder does not exist, so the file cannot be created.
  EXPECT_THROW(CreateWithHeader(root_.path() / "missing" / "out.reg"), FileWriteException);
}

}  // namespace
