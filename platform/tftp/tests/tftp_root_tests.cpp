// Which names of a read request reach a file under the root.
#include "platform/tftp/tftp_root.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/tftp/tftp_packet.h"
#include "testing/temp_root.h"

namespace tolmira::tftp {
namespace {

TEST(TftpRoot, ServesRegularFilesUnderTheRootOnly) {
  tolmira::testing::TempRoot temp;
  // The space in the root's name makes sure a root path containing a space is handled.
  const auto root = temp.path() / "tftp root";
  std::filesystem::create_directories(root / "Boot");
  std::ofstream(root / "Boot" / "pxe.0") << "12345";
  // Only files that everyone may read are served.
  std::ofstream(root / "Boot" / "private.0") << "12345";
  // Modes 0600 and 0640 give others no read bit, and 0604 does. Of these three files, only
  // readable.0 is served.
  std::filesystem::permissions(root / "Boot" / "private.0", std::filesystem::perms(0600));
  std::ofstream(root / "Boot" / "group.0") << "12345";
  std::filesystem::permissions(root / "Boot" / "group.0", std::filesystem::perms(0640));
  std::ofstream(root / "Boot" / "readable.0") << "12345";
  std::filesystem::permissions(root / "Boot" / "readable.0", std::filesystem::perms(0604));
  std::ofstream(temp.path() / "secret") << "s";
  // "out" points outside the root, "in" points to a file inside it, and "up" points to the
  // directory above the root. Of these links, only "in" is served.
  std::filesystem::create_symlink(temp.path() / "secret", root / "out");
  std::filesystem::create_symlink(root / "Boot" / "pxe.0", root / "in");
  std::filesystem::create_symlink(temp.path(), root / "up");

  struct Case {
    const char* name;
    std::uint16_t refusal;  // 0: served
  };
  // A name reaches Boot/pxe.0 even with a different letter case, backslashes, "./" or doubled
  // slashes. A directory, any climb out by "..", an absolute path, or a link that leads outside is
  // an access violation. A missing or empty name is not found.
  const Case cases[] = {
      {"Boot/pxe.0", 0},
      {"boot\\PXE.0", 0},
      {"./Boot//pxe.0", 0},
      {"in", 0},
      {"Boot/readable.0", 0},
      {"Boot/private.0", kAccessViolation},
      {"Boot/group.0", kAccessViolation},
      {"missing", kFileNotFound},
      {"Boot", kAccessViolation},
      {"../secret", kAccessViolation},
      {"Boot/../../secret", kAccessViolation},
      {"/etc/passwd", kAccessViolation},
      {"\\etc\\passwd", kAccessViolation},
      {"out", kAccessViolation},
      {"up/secret", kAccessViolation},
      {"", kFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto opened = OpenUnderRoot(root, c.name);
    if (c.refusal == 0) {
      ASSERT_TRUE(std::holds_alternative<RootFile>(opened));
      // Every served file holds the five bytes written, so a size of 5 shows the file was opened.
      EXPECT_EQ(std::get<RootFile>(opened).size(), 5u);
    } else {
      ASSERT_TRUE(std::holds_alternative<Refusal>(opened));
      EXPECT_EQ(std::get<Refusal>(opened).code, c.refusal);
    }
  }
  // A root that does not exist gives a refusal, not a file.
  EXPECT_TRUE(std::holds_alternative<Refusal>(OpenUnderRoot(temp.path() / "missing root", "Boot/pxe.0")));
}

TEST(TftpRoot, NamesLongerThanTheLimitAreRefused) {
  tolmira::testing::TempRoot temp;
  std::filesystem::create_directories(temp.path() / "Boot");
  std::ofstream(temp.path() / "Boot" / "pxe.0") << "12345";
  const std::string file = "Boot/pxe.0";
  // "./" repeated up to the limit, then the file: the longest name served.
  std::string longest;
  while (longest.size() + 2 + file.size() <= kMaxNameLength) longest += "./";
  longest += file;
  // Because the loop adds two characters at a time, the final length is the limit or one below it,
  // depending on parity.
  ASSERT_GE(longest.size(), kMaxNameLength - 1);
  EXPECT_TRUE(std::holds_alternative<RootFile>(OpenUnderRoot(temp.path(), longest)));

  // One more "./" goes past the limit by one or two characters, so the refusal comes from length
  // alone and carries its own message.
  const std::string tooLong = "./" + longest;
  ASSERT_GT(tooLong.size(), kMaxNameLength);
  auto refused = OpenUnderRoot(temp.path(), tooLong);
  ASSERT_TRUE(std::holds_alternative<Refusal>(refused));
  EXPECT_EQ(std::get<Refusal>(refused).code, kAccessViolation);
  EXPECT_EQ(std::get<Refusal>(refused).message, "File name too long");
}

}  // namespace
}  // namespace tolmira::tftp
