/*
 * Checks that a file's encoding is detected on read and kept on write. UTF-16LE files keep their
 * byte-order mark, and new files are UTF-8 unless UTF-16LE is asked for. A UTF-8 mark and bytes
 * that do not decode survive an edit untouched, and damaged or truncated files can still be read
 * and extended. Each test works in a TempRoot where the fixture has made C:\cfg.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/fs/files/file_content.h"
#include "platform/fs/files/file_ops.h"
#include "platform/profile/profile.h"
#include "platform/text/text.h"
#include "testing/temp_root.h"

namespace tolmira::profile {
namespace {

using Lines = std::vector<std::wstring>;

// Gives the UTF-16LE bytes of text without a byte-order mark; callers prepend "\xFF\xFE"
// themselves.
std::string utf16(std::wstring_view text) { return text::to_utf16le_bytes(text); }

class ProfileEncoding : public ::testing::Test {
 protected:
  ProfileEncoding() { fs::make_directories(L"C:\\cfg"); }
  testing::TempRoot temp_;
  const std::wstring file_ = L"C:\\cfg\\file.ini";
};

TEST_F(ProfileEncoding, Utf16FilesRoundTripWithTheirBom) {
  // A character beyond the Basic Multilingual Plane held in a single wchar_t, which needs wchar_t
  // to be 32 bits wide.
  const std::wstring astral(1, static_cast<wchar_t>(0x1F600));
  fs::replace_file(file_, "\xFF\xFE" + utf16(L"; comment\r\n[Sec]\r\nName=Gr\u00fc\u00dfe\r\n"));
  // The section and key match regardless of case.
  EXPECT_EQ(read_string(file_, L"sec", L"name"), L"Gr\u00fc\u00dfe");
  EXPECT_EQ(write_string(file_, L"Sec", L"Face", astral), ERROR_SUCCESS);
  EXPECT_EQ(write_string(file_, L"New", L"k", L"\u65e5\u672c"), ERROR_SUCCESS);
  // The new key lands after Name in [Sec] and the new section at the end, both with CRLF and still
  // in UTF-16 behind the mark.
  EXPECT_EQ(*fs::read_file(file_),
            "\xFF\xFE" + utf16(L"; comment\r\n[Sec]\r\nName=Gr\u00fc\u00dfe\r\nFace=" + astral +
                               L"\r\n[New]\r\nk=\u65e5\u672c\r\n"));
  EXPECT_EQ(read_string(file_, L"Sec", L"Face"), astral);
  EXPECT_EQ(read_section(file_, L"New"), Lines{L"k=\u65e5\u672c"});
}

TEST_F(ProfileEncoding, NewFilesAreUtf16OnlyWhenAsked) {
  EXPECT_EQ(write_string(file_, L"S", L"k", L"v", Encoding::Utf16Le), ERROR_SUCCESS);
  EXPECT_EQ(*fs::read_file(file_), "\xFF\xFE" + utf16(L"[S]\r\nk=v\r\n"));
  EXPECT_EQ(write_string(L"C:\\cfg\\b.ini", L"S", L"k", L"\u00e9"), ERROR_SUCCESS);
  EXPECT_EQ(*fs::read_file(L"C:\\cfg\\b.ini"), "[S]\r\nk=\xC3\xA9\r\n");
}

TEST_F(ProfileEncoding, RegistryFileHeaderGetsItsFirstSectionOnALineOfItsOwn) {
  // A file of only the UTF-16LE mark and one empty CRLF line; the first header must be written
  // after that line, not joined to it.
  fs::replace_file(file_, std::string("\xFF\xFE\x0D\x00\x0A\x00", 6));
  // Quotes around a key are part of its name, and an empty value is written as nothing after the
  // '='.
  EXPECT_EQ(write_string(file_, L"HKEY_LOCAL_MACHINE\\ImageUpgrade", L"\"BuildVer\"", L""), ERROR_SUCCESS);
  EXPECT_EQ(write_string(file_, L"HKEY_LOCAL_MACHINE\\Software\\A", L"\"V\"", L"dword:00000001"), ERROR_SUCCESS);
  EXPECT_EQ(*fs::read_file(file_), "\xFF\xFE" + utf16(L"\r\n[HKEY_LOCAL_MACHINE\\ImageUpgrade]\r\n\"BuildVer\"=\r\n"
                                                      L"[HKEY_LOCAL_MACHINE\\Software\\A]\r\n\"V\"=dword:00000001\r\n"));
  // A present empty value reads as empty, not as the default.
  EXPECT_EQ(read_string(file_, L"HKEY_LOCAL_MACHINE\\ImageUpgrade", L"\"BuildVer\"", L"NoneNoneNone"), L"");
  EXPECT_EQ(read_section(file_, L"HKEY_LOCAL_MACHINE\\Software\\A"), Lines{L"\"V\"=dword:00000001"});
  EXPECT_EQ(section_names(file_), (Lines{L"HKEY_LOCAL_MACHINE\\ImageUpgrade", L"HKEY_LOCAL_MACHINE\\Software\\A"}));
}

TEST_F(ProfileEncoding, Utf8BomAndUndecodableBytesAreKept) {
  const std::string original = "\xEF\xBB\xBF[S]\nodd=\xFF\xFE\x80\nk=1\n";
  fs::replace_file(file_, original);
  EXPECT_EQ(read_string(file_, L"S", L"k"), L"1");
  EXPECT_EQ(write_string(file_, L"S", L"k", L"2"), ERROR_SUCCESS);
  // Only k's value changes; the mark, the undecodable bytes and the LF line ends stay byte for
  // byte.
  EXPECT_EQ(*fs::read_file(file_), "\xEF\xBB\xBF[S]\nodd=\xFF\xFE\x80\nk=2\n");
}

// The odd byte ends an unclosed section header, so it is part of the
// section's name: completing it to a whole unit when a key is added below
// must not rename the section.
TEST_F(ProfileEncoding, AKeyAddedBelowAHeaderEndingInAnOddUtf16ByteReadsBack) {
  // The file ends in one byte after whole UTF-16 units, and its header has no ']'.
  fs::replace_file(file_, "\xFF\xFE" + utf16(L"[Sec") + "A");
  const Lines sections = section_names(file_);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(write_string(file_, sections[0], L"key", L"value"), ERROR_SUCCESS);
  EXPECT_EQ(read_string(file_, sections[0], L"key"), L"value");
  EXPECT_EQ(section_names(file_), sections);
}

TEST_F(ProfileEncoding, DamagedFilesAreReadAndWrittenSafely) {
  // A fixed seed makes the noise the same on every run.
  std::mt19937 generator(20240611);
  std::string noise(4096, '\0');
  for (auto& byte : noise) byte = static_cast<char>(generator());
  noise[0] = 'x';  // no byte-order mark
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"binary noise", noise},
      {"unclosed header", "[Sec\nk=v"},
      {"lone bracket", "["},
      {"nul bytes", std::string("[S]\0\nk=\0v\n", 11)},
      {"utf16 with odd byte", "\xFF\xFE" + utf16(L"[S]\r\nk=v") + "A"},
      {"utf16 bom only", "\xFF\xFE"},
      {"utf16 half unit", "\xFF\xFE["},
  };
  for (const auto& c : cases) {
    fs::replace_file(file_, c.bytes);
    // These reads only have to return without failing; their results are not checked.
    read_string(file_, L"S", L"k");
    read_section(file_, L"Sec");
    section_names(file_);
    ASSERT_EQ(write_string(file_, L"Added", L"key", L"value"), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(read_string(file_, L"Added", L"key"), L"value") << c.name;
    const std::string now = *fs::read_file(file_);
    // The damaged bytes must survive as the start of the new file, so the write only appends to
    // them.
    EXPECT_EQ(now.compare(0, c.bytes.size(), c.bytes), 0) << c.name;
  }
  fs::replace_file(file_, "[Sec\nk=v");
  // A header that lacks its ']' still opens the section, so k is found in Sec.
  EXPECT_EQ(read_string(file_, L"Sec", L"k"), L"v");
  fs::replace_file(file_, "\xFF\xFE" + utf16(L"[S]\r\nk=v\r\nj=w") + "A");
  // The odd final byte does not hide the whole keys before it.
  EXPECT_EQ(read_string(file_, L"S", L"k"), L"v");
}

}  // namespace
}  // namespace tolmira::profile
