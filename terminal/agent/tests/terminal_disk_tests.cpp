#include "terminal/agent/terminal/terminal_disk.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_root.h"

namespace {

namespace fs = std::filesystem;

TEST(TerminalDisk, TerminalPathsLandInsideTheFolder) {
  tolmira::testing::TempRoot temp;
  const fs::path root = temp.path() / "disk";
  fs::create_directories(root / "Program Files" / "Tolmira");
  fs::create_directories(root / "etc");
  std::ofstream(root / "IMAGE.VER") << "x";
  fs::create_directory_symlink(temp.path(), root / "escape");
  const TerminalDisk disk(root);
  const fs::path top = fs::canonical(root);

  struct Case {
    const char* path;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"C:\\IMAGE.VER", top / "IMAGE.VER"},
      {"c:\\image.ver", top / "IMAGE.VER"},  // existing names are found without regard to case
      {"image.ver", top / "IMAGE.VER"},
      {"/etc/pause.ini", top / "etc" / "pause.ini"},
      {"c:\\program files\\TOLMIRA\\Holdvane.exe", top / "Program Files" / "Tolmira" / "Holdvane.exe"},
      {"C:/new\\.\\file.txt", top / "new" / "file.txt"},
      {"\\\\machine.ver", top / "machine.ver"},
      {"c:\\..\\outside", std::nullopt},
      {"etc/../../outside", std::nullopt},
      {"d:\\data.txt", std::nullopt},
      {"c:\\file:stream", std::nullopt},
      {"escape\\outside", std::nullopt},  // a link that leads out of the folder
      {"", std::nullopt},
      {"c:\\", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(disk.Resolve(c.path), c.expected) << c.path;
}

}  // namespace
