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
  fs::create_symlink("../outside.txt", root / "dangling");  // leads out, to nothing yet
  fs::create_symlink("etc/later.ini", root / "inside");     // leads in, to nothing yet
  fs::create_directory_symlink("../..", root / "etc" / "up");
  fs::create_directory_symlink("Program Files/Tolmira", root / "tolmira");
  fs::create_symlink("loop", root / "loop");
  const TerminalDisk disk(root);
  const fs::path top = fs::canonical(root);

  // Where a path leads, and where it leads when it must name an entry that
  // exists (a walk that ends at the first name that is not there).
  struct Case {
    const char* path;
    std::optional<fs::path> expected;
    std::optional<fs::path> existing = std::nullopt;
  };
  const Case cases[] = {
      {"C:\\IMAGE.VER", top / "IMAGE.VER", top / "IMAGE.VER"},
      {"c:\\image.ver", top / "IMAGE.VER", top / "IMAGE.VER"},  // existing names are found without regard to case
      {"image.ver", top / "IMAGE.VER", top / "IMAGE.VER"},
      {"/etc/pause.ini", top / "etc" / "pause.ini"},
      {"c:\\program files\\TOLMIRA\\Holdvane.exe", top / "Program Files" / "Tolmira" / "Holdvane.exe"},
      {"c:\\program files\\TOLMIRA", top / "Program Files" / "Tolmira", top / "Program Files" / "Tolmira"},
      {"C:/new\\.\\file.txt", top / "new" / "file.txt"},
      {"C:/new\\etc", top / "new" / "etc"},  // past a name that is not there
      {"\\\\machine.ver", top / "machine.ver"},
      {"c:\\..\\outside", std::nullopt},
      {"etc/../../outside", std::nullopt},
      {"d:\\data.txt", std::nullopt},
      {"c:\\file:stream", std::nullopt},
      {"escape\\outside", std::nullopt},  // a link that leads out of the folder
      {"c:\\dangling", std::nullopt},
      {"c:\\inside", top / "etc" / "later.ini"},
      {"etc\\up\\x", std::nullopt},
      {"tolmira\\holdvane.exe", top / "Program Files" / "Tolmira" / "holdvane.exe"},
      {"tolmira", top / "Program Files" / "Tolmira", top / "Program Files" / "Tolmira"},
      {"loop", std::nullopt},
      {"", std::nullopt},
      {"c:\\", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(disk.Resolve(c.path), c.expected) << c.path;
    EXPECT_EQ(disk.ResolveExisting(c.path), c.existing) << c.path;
  }
}

TEST(TerminalDisk, AnEntryCanBeNamedWithoutFollowingItsLink) {
  tolmira::testing::TempRoot temp;
  const fs::path root = temp.path() / "disk";
  fs::create_directories(root);
  fs::create_symlink("../outside.txt", root / "dangling");
  const TerminalDisk disk(root);
  EXPECT_EQ(disk.Resolve("c:\\dangling", TerminalDisk::LastLink::keep), fs::canonical(root) / "dangling");
  EXPECT_EQ(disk.Resolve("c:\\dangling\\x", TerminalDisk::LastLink::keep), std::nullopt);
}

}  // namespace
