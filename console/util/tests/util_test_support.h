#pragma once
// Test support: a drive C: in a private root, and a recorder of the message
// boxes that the code under test shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/message_box.h"
#include "testing/temp_root.h"

namespace quillane::testing_support {

class DriveTest : public ::testing::Test {
 protected:
  DriveTest() {
    std::filesystem::create_directories(drive_);
    tolmira::ui::SetMessageBoxAnswerer([this](const tolmira::ui::MessageBoxRequest& request) {
      boxes_.push_back(request);
      return tolmira::ui::IDOK;
    });
  }
  ~DriveTest() override { tolmira::ui::SetMessageBoxAnswerer(nullptr); }

  // The native path of C:\<relative>.
  std::filesystem::path Native(const std::string& relative) const { return drive_ / relative; }
  void Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(Native(relative).parent_path());
    std::ofstream(Native(relative), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(Native(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  tolmira::testing::TempRoot root_;
  std::filesystem::path drive_ = root_.path() / "drives" / "c";
  std::vector<tolmira::ui::MessageBoxRequest> boxes_;
};

}  // namespace quillane::testing_support
