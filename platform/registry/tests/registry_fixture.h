/*
 * Gives each registry test a temporary root from TempRoot, the paths of the two machine hive files
 * under it (registry/machine.hive and run/registry/machine.hive), and whole-file helpers so a test
 * can inspect or plant hive text directly.
 */
#pragma once
// Each registry test runs on a private, empty $TOLMIRA_ROOT.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/temp_root.h"

namespace tolmira::registry::test {

class RegistryTest : public ::testing::Test {
 protected:
  std::filesystem::path machine_hive() const { return root_.path() / "registry" / "machine.hive"; }
  std::filesystem::path volatile_machine_hive() const {
    return root_.path() / "run" / "registry" / "machine.hive";
  }

  static std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static void write_file(const std::filesystem::path& path, const std::string& text) {
    // Missing folders are created first so a test can plant a hive before any exists.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  tolmira::testing::TempRoot root_;
};

}  // namespace tolmira::registry::test
