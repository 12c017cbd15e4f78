// The in-place patch of a boot image, on byte fixtures in a private root.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "services/comms/boot/BootImage.h"
#include "testing/comms/comms_test_support.h"
#include "testing/temp_root.h"

namespace {

// The marker that begins each field block; the second block is found by searching from offset 1.
const std::string kMarker = "KAVRIN PXE INDISTINGUISHABLE FROM MAGIC";

class BootImagePatchTest : public ::testing::Test {
 protected:
  // Writes the image as C:\images\boot.1 and returns its Windows-form path.
  std::wstring WriteImage(const std::string& bytes) {
    // WriteImage and ReadImage both map C:\images\boot.1 to this folder under the test's root.
    const auto folder = root.path() / "drives" / "c" / "images";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "boot.1", std::ios::binary) << bytes;
    return L"C:\\images\\boot.1";
  }
  std::string ReadImage() const {
    std::ifstream in(root.path() / "drives" / "c" / "images" / "boot.1", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Every value is fixed except the user name, which the width test varies.
  int Patch(const std::wstring& path, const wchar_t* user = L"admin") {
    return PatchBootImage(path.c_str(), user, L"secret", L"DOM", L"\\\\srv\\rep\\", kBootScriptPath, L"srv",
                          L"10.1.2.3");
  }

  // Each test gets its own temporary root, so images never carry over between tests.
  tolmira::testing::TempRoot root;
};

// A user name of 5 characters is followed by 15 blanks; the share path loses
// its trailing backslash.
const std::string kExpected = PatchedFields("admin", "secret", "DOM", "\\\\srv\\rep");

TEST_F(BootImagePatchTest, EveryBlockAndHostsLineIsWrittenInPlace) {
  // Two field blocks with filler around them check that every block is patched, not just the
  // first.
  const std::string original =
      "head" + BootImageFieldBlock() + "middle" + BootImageFieldBlock() + BootImageHostsBlock();
  const std::wstring path = WriteImage(original);
  ASSERT_EQ(Patch(path), PATCH_DONE);
  const std::string image = ReadImage();
  // The patch works in place, so the image size never changes.
  ASSERT_EQ(image.size(), original.size());
  EXPECT_EQ(BootImageFields(image, 0), kExpected);
  EXPECT_EQ(BootImageFields(image, image.find(kMarker, 1)), kExpected);
  // The hosts line pads the address to 16 characters and the name to 15: 8 + 8 and 3 + 12.
  EXPECT_EQ(BootImageHostsLine(image), "10.1.2.3" + std::string(8, ' ') + "srv" + std::string(12, ' '));
  // Bytes behind the fields are left alone: each field had 40 placeholders.
  EXPECT_EQ(image.substr(image.find("set U=") + 6 + 20, 20), std::string(20, '#'));
}

TEST_F(BootImagePatchTest, FailuresLeaveTheImageAsTheirResultSays) {
  struct Case {
    const char* what;
    std::string image;
    int result;
  };
  const std::string noMarker = "no marker here = = = = =";
  // One case per way an image can fail to match. A missing marker counts as done, and every case
  // except the missing field must leave the image byte for byte unchanged.
  const Case cases[] = {
      {"no marker at all", noMarker, PATCH_DONE},
      {"marker without VERSION", kMarker + " = = = = =", PATCH_NO_VERSION},
      {"version 2.00", BootImageFieldBlock("2.00"), PATCH_BAD_VERSION},
      {"only three fields", kMarker + "VERSION 1.00 =a =b =c", PATCH_NO_FIELD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring path = WriteImage(c.image);
    EXPECT_EQ(Patch(path), c.result);
    // The missing-field case is not held to an unchanged image.
    if (c.result != PATCH_NO_FIELD) {
      EXPECT_EQ(ReadImage(), c.image);
    }
  }
}

TEST_F(BootImagePatchTest, AnImageThatCannotBeOpenedGivesOne) {
  EXPECT_EQ(Patch(L"C:\\images\\missing.1"), PATCH_CANNOT_OPEN);
}

TEST_F(BootImagePatchTest, AValueWiderThanItsFieldIsRefusedAndNothingWritten) {
  const std::string original = BootImageFieldBlock() + BootImageHostsBlock();
  const std::wstring path = WriteImage(original);
  // The user field is 20 characters wide: 21 are refused with nothing written, and 20 fit exactly.
  EXPECT_EQ(Patch(path, L"a-user-name-of-21-chr"), PATCH_VALUE_TOO_LONG);
  EXPECT_EQ(ReadImage(), original);
  EXPECT_EQ(Patch(path, L"a-user-name-of-20-ch"), PATCH_DONE);
}

TEST_F(BootImagePatchTest, FindInFilePositionsAtTheMatchAndReportsEachFailure) {
  struct Case {
    const char* content;
    const wchar_t* text;
    int result;
    long position;  // after a match
  };
  // FindInFile leaves the file at the first byte of a match, so ftell gives its offset, 2 in
  // xxVERSIONyy; a null or empty text is refused before any reading.
  const Case cases[] = {
      {"xxVERSIONyy", L"VERSION", FIND_FOUND, 2},
      {"xxVERSIONyy", L"", FIND_EMPTY_TEXT, 0},
      {"xxVERSIONyy", nullptr, FIND_EMPTY_TEXT, 0},
      {"xxVERSIONyy", L"MAGIC", FIND_NOT_FOUND, 0},
      // A match that begins inside a failed partial match is not seen.
      {"aab", L"ab", FIND_NOT_FOUND, 0},
      {"abab", L"ab", FIND_FOUND, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    WriteImage(c.content);
    const auto native = root.path() / "drives" / "c" / "images" / "boot.1";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(native.c_str(), "rb"), &std::fclose);
    ASSERT_TRUE(file);
    EXPECT_EQ(FindInFile(file.get(), c.text), c.result);
    if (c.result == FIND_FOUND) {
      EXPECT_EQ(std::ftell(file.get()), c.position);
    }
    // After a failed search the file stays at its end, so another search reports FIND_AT_END
    // instead of FIND_NOT_FOUND.
    if (c.result == FIND_NOT_FOUND) {
      EXPECT_EQ(FindInFile(file.get(), L"x"), FIND_AT_END);
    }
  }
  // A null file has its own result, separate from an empty text.
  EXPECT_EQ(FindInFile(nullptr, L"x"), FIND_NO_FILE);
}

}  // namespace
