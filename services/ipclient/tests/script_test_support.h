#pragma once
// Script files for the interpreter's tests: a [Script] section with the
// given lines, written into a folder of the test.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline std::filesystem::path WriteScript(const std::filesystem::path& folder, const std::string& name,
                                         const std::vector<std::string>& lines) {
  const std::filesystem::path path = folder / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "[Version]\r\nName=Test\r\n[Script]\r\n";
  for (const std::string& line : lines) out << line << "\r\n";
  out << "[Other]\r\nWL\r\n";
  return path;
}
