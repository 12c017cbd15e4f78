// Writes on the terminal that cannot be done, against the real agent: a
// folder where a saved file goes, and a real full disk (a small file system
// of the test's own). Each is reported as a failure and leaves no part of
// itself; a file that was there stays as it was (these once answered
// success, or left a truncated or half-written file).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/ipclient/tests/terminal_fixture.h"
#include "testing/small_disk.h"

namespace {

namespace fs = std::filesystem;

// The regular files below a folder, by their path inside it.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(folder).string());
  }
  return files;
}

// The agent's failure of a saved tree, as the server reports it.
constexpr int kSaveTreeFailed = 3;

TEST_F(TerminalTest, ASavedTreeWithAFolderWhereAFileGoesFails) {
  WriteFile(Disk() / "tree" / "a.txt", "a");
  WriteFile(Disk() / "tree" / "b.txt", "b");
  fs::create_directories(Disk() / "saved" / "a.txt");
  Start("3", "XP");
  EXPECT_EQ(Object().PivoSaveTree(L"C:\\tree", L"C:\\saved"), kSaveTreeFailed);
  EXPECT_TRUE(fs::is_directory(Disk() / "saved" / "a.txt"));
}

TEST_F(TerminalTest, WritesOnAFullDiskFailAndLeaveTheFilesAsTheyWere) {
  const tolmira::testing::SmallDisk small(Disk(), 512 * 1024);
  if (!small.Mounted()) GTEST_SKIP() << small.Reason();
  for (int i = 0; i < 10; ++i) WriteFile(Disk() / "tree" / ("f" + std::to_string(i) + ".bin"), std::string(8192, 't'));
  const std::string log(1000, 'l');
  WriteFile(Disk() / "log.txt", log);
  WriteFile(Disk() / "more.bin", std::string(64 * 1024, 'm'));
  std::string big = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Small]\r\n\"Name\"=\"small\"\r\n\r\n"
                    "[HKEY_LOCAL_MACHINE\\Software\\Big]\r\n";
  // An export of several pages, more than the one an earlier export frees.
  for (int i = 0; i < 12; ++i) big += "\"Value" + std::to_string(i) + "\"=\"" + std::string(800, 'v') + "\"\r\n";
  WriteFile(Disk() / "big.reg", big);
  Start("3", "XP");
  ASSERT_EQ(Object().PivoMergeReg(L"C:\\big.reg", 0), 0);
  ASSERT_EQ(Object().PivoExportReg(L"C:\\export.reg", L"HKEY_LOCAL_MACHINE\\Software\\Small"), 0);
  const std::string earlierExport = ReadFile(Disk() / "export.reg");
  ASSERT_NE(earlierExport.find("small"), std::string::npos);
  small.Fill();

  EXPECT_EQ(Object().PivoSaveTree(L"C:\\tree", L"C:\\saved"), kSaveTreeFailed);
  EXPECT_EQ(FilesBelow(Disk() / "saved"), std::vector<std::string>{});
  EXPECT_NE(Object().PivoAppendFile(L"C:\\log.txt", L"C:\\more.bin"), 0);
  EXPECT_EQ(ReadFile(Disk() / "log.txt"), log);
  EXPECT_NE(Object().PivoExportReg(L"C:\\export.reg", L"HKEY_LOCAL_MACHINE\\Software\\Big"), 0);
  EXPECT_EQ(ReadFile(Disk() / "export.reg"), earlierExport);
  // Nothing written aside is left behind.
  for (const std::string& file : FilesBelow(Disk())) EXPECT_NE(fs::path(file).filename().string()[0], '.') << file;
}

}  // namespace
