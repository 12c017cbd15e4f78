#pragma once
// A private platform root for one test of Cobbrel: a TEMP folder inside it,
// the settings file MGTLog.ini in its Windows directory, a repository
// folder C:\Repository, the output mode reset to all zero, and a callback
// that records the texts of the visual output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "mgmt/snmp/config/InitStruct.h"
#include "testing/temp_root.h"

namespace cobbrel_testing {

class CobbrelTest : public ::testing::Test {
 protected:
  CobbrelTest();
  ~CobbrelTest() override;

  // Writes MGTLog.ini: its [Misc] section with these lines.
  void WriteLogSettings(const std::vector<std::string>& miscLines);
  // Writes a file into the repository folder.
  void WriteRepositoryFile(std::string_view name, std::string_view text);

  std::filesystem::path TempFolder() const { return root_.path() / "tmp"; }
  std::filesystem::path RepositoryFolder() const { return root_.path() / "drives" / "c" / "Repository"; }
  std::filesystem::path DriveFolder() const { return root_.path() / "drives" / "c"; }

  // Sets the output mode with the recording callback.
  static void SetMode(int visual, int fileLog, int id = 0);
  // The texts that the recording callback received, taken out.
  static std::vector<std::string> TakeVisualTexts();

  tolmira::testing::TempRoot root_;
  InitStruct init_{};  // repository C:\Repository

 private:
  std::string previous_tmpdir_;
  bool had_tmpdir_ = false;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view text);

// The blocks of a log file, each with its closing line of underscores.
std::vector<std::string> SplitBlocks(const std::string& content);

// The lines of a block (CR LF separated, the last line end dropped).
std::vector<std::string> SplitLines(std::string_view block);

// Whether text fits mask, where '#' stands for a digit and '?' for any
// character.
bool FitsMask(std::string_view text, std::string_view mask);

}  // namespace cobbrel_testing
