#pragma once
// Two repositories on shares of the machine REPOHOST, each a folder below the
// test's private root: MASTER holds the package "tool.tsp" with its folder
// "tool" (two files and a subfolder with a file of several copy steps);
// REMOTE starts empty, its repository in the folder "apps\pkgs".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/file_contents.h"
#include "testing/temp_root.h"

class RepositoryFixture : public ::testing::Test {
 protected:
  static constexpr const wchar_t* kMaster = L"\\\\REPOHOST\\MASTER";
  static constexpr const wchar_t* kRemote = L"\\\\REPOHOST\\REMOTE\\apps\\pkgs";

  void SetUp() override {
    Write(master_ / "tool.tsp", "package file");
    Write(master_ / "tool" / "setup.cmd", "install");
    Write(master_ / "tool" / "readme.txt", "read me");
    Write(master_ / "tool" / "bin" / "tool.bin", std::string(200000, 'x'));
    std::filesystem::create_directories(remoteShare_);
  }

  static void Write(const std::filesystem::path& file, const std::string& content) {
    tolmira::testing::WriteFileContent(file, content);
  }
  static std::string Read(const std::filesystem::path& file) { return tolmira::testing::ReadFileContent(file); }
  // Makes the remote repository an exact copy of the master.
  void CopyMasterToRemote() {
    std::filesystem::create_directories(remote_);
    std::filesystem::copy(master_, remote_, std::filesystem::copy_options::recursive);
  }
  bool TreesEqual(const std::filesystem::path& a, const std::filesystem::path& b) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(a)) {
      std::filesystem::path other = b / std::filesystem::relative(entry.path(), a);
      if (entry.is_directory() ? !std::filesystem::is_directory(other) : Read(entry.path()) != Read(other))
        return false;
    }
    return true;
  }

  tolmira::testing::TempRoot root_;
  std::filesystem::path master_ = root_.path() / "net" / "REPOHOST" / "MASTER";
  std::filesystem::path remoteShare_ = root_.path() / "net" / "REPOHOST" / "REMOTE";
  std::filesystem::path remote_ = remoteShare_ / "apps" / "pkgs";
};
