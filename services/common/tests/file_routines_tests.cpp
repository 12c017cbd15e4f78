/*
 * Checks three file helpers against files made under a temporary root: which paths IsFileReadable
 * accepts, the text GetFileVersionString gives for a versioned file and for each way of failing,
 * and where FileBesideProgram places a file. C: paths resolve under the root's drives/c folder,
 * which is where the first test writes its file.
 */
#include "services/common/file_routines.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "testing/temp_root.h"

namespace {

TEST(IsFileReadable, OnlyFilesThatCanBeOpenedAreReadable) {
  tolmira::testing::TempRoot root;
  std::filesystem::create_directories(root.path() / "drives" / "c" / "Tolmira");
  std::ofstream(root.path() / "drives" / "c" / "Tolmira" / "swrep.ini") << "[SWREP]\n";

  EXPECT_TRUE(IsFileReadable(L"C:\\Tolmira\\swrep.ini"));
  EXPECT_TRUE(IsFileReadable(root.path() / "drives" / "c" / "Tolmira" / "swrep.ini"));
  // A missing file is refused, and so are the folder itself, a path that climbs above the drive
  // root and an empty path.
  EXPECT_FALSE(IsFileReadable(L"C:\\Tolmira\\missing.ini"));
  EXPECT_FALSE(IsFileReadable(L"C:\\Tolmira"));
  EXPECT_FALSE(IsFileReadable(L"C:\\..\\..\\etc\\passwd"));
  EXPECT_FALSE(IsFileReadable(L""));
}

TEST(GetFileVersionString, TheFileVersionOrWhyItIsMissing) {
  tolmira::testing::TempRoot root;
  const std::filesystem::path sample(VERSION_SAMPLE_FILE);
  std::ifstream in(sample, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Only the first 100 bytes of the sample are kept, so this file exists but its version data
  // cannot be read.
  std::ofstream(root.path() / "cut.so", std::ios::binary) << bytes.substr(0, 100);
  std::ofstream(root.path() / "text.txt") << "no version here\n";

  EXPECT_EQ(GetFileVersionString(sample), L"3.0.2.17");
  EXPECT_EQ(GetFileVersionString(root.path() / "missing.so"), L"File not found");
  EXPECT_EQ(GetFileVersionString(root.path() / "text.txt"), L"Not Available");
  EXPECT_EQ(GetFileVersionString(root.path() / "cut.so"), L"Couldn't GetFileVersionInfo");
}

}  // namespace

TEST(FileBesideProgram, IsInTheRootsProgramFolderWhenItHasOneElseBesideTheExecutable) {
  tolmira::testing::TempRoot root;
  const std::filesystem::path executable_folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  // Order matters here: this expectation runs before the program folder exists, and creating that
  // folder then moves the answer into the root.
  EXPECT_EQ(FileBesideProgram("db.ini"), executable_folder / "db.ini");
  std::filesystem::create_directories(root.path() / "program");
  EXPECT_EQ(FileBesideProgram("db.ini"), root.path() / "program" / "db.ini");
}
