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
  const auto root = temp.path() / "tftp root";
  std::filesystem::create_directories(root / "Boot");
  std::ofstream(root / "Boot" / "pxe.0") << "12345";
  std::ofstream(temp.path() / "secret") << "s";
  std::filesystem::create_symlink(temp.path() / "secret", root / "out");
  std::filesystem::create_symlink(root / "Boot" / "pxe.0", root / "in");
  std::filesystem::create_symlink(temp.path(), root / "up");

  struct Case {
    const char* name;
    std::uint16_t refusal;  // 0: served
  };
  const Case cases[] = {
      {"Boot/pxe.0", 0},
      {"boot\\PXE.0", 0},
      {"./Boot//pxe.0", 0},
      {"in", 0},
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
      EXPECT_EQ(std::get<RootFile>(opened).size(), 5u);
    } else {
      ASSERT_TRUE(std::holds_alternative<Refusal>(opened));
      EXPECT_EQ(std::get<Refusal>(opened).code, c.refusal);
    }
  }
  EXPECT_TRUE(std::holds_alternative<Refusal>(OpenUnderRoot(temp.path() / "missing root", "Boot/pxe.0")));
}

}  // namespace
}  // namespace tolmira::tftp
