/*
 * Fixtures write and read whole files as raw bytes, with no newline translation.
 */
#pragma once
// Small fixture helpers for the file system tests.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tolmira::fs::fixture {

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  // Parent folders are made first, so a test can name a file deep under a fresh root.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tolmira::fs::fixture
