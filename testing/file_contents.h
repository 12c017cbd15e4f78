#pragma once
// Whole-file text of the tests' fixtures, in binary mode.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tolmira::testing {

// Writes `content` to `file`, making its folders first.
inline void WriteFileContent(const std::filesystem::path& file, const std::string& content) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadFileContent(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace tolmira::testing
