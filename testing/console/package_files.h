#pragma once
// A package file as an administrator brings one to the package wizard: the
// ".tsp" file (CR LF lines) with its [Version] keys and script, and the
// folder of the same name beside it with the package's files.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/text.h"

namespace package_testing {

// A package file's [Version] keys and the files of its folder (name, size).
struct PackageFixture {
  std::wstring stem = L"OFFICE";
  std::wstring number = L"OFFICE";
  std::wstring description = L"Office suite";
  std::wstring category = L"Office Tools";
  std::vector<std::wstring> script = {L"SF \"OFFICE\\setup.exe\" \"\\Windows\\setup.exe\"", L"EX \"\\Windows\\setup.exe\""};
  std::vector<std::pair<std::string, std::size_t>> files = {{"setup.exe", 4096}};
  bool withFolder = true;
  char fill = 'a';
};

// Writes the package file and its folder to `folder`; the package file's path.
inline std::filesystem::path WritePackageFile(const PackageFixture& package, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / (tolmira::text::narrow(package.stem) + ".tsp");
  std::ofstream out(file, std::ios::binary);
  out << "[Version]\r\nNumber=" << tolmira::text::narrow(package.number)
      << "\r\nDescription=" << tolmira::text::narrow(package.description)
      << "\r\nCategory=" << tolmira::text::narrow(package.category) << "\r\nOS=NT\r\n\r\n[Script]\r\n";
  for (const std::wstring& line : package.script) out << tolmira::text::narrow(line) << "\r\n";
  if (package.withFolder) {
    const std::filesystem::path files = folder / tolmira::text::narrow(package.stem);
    std::filesystem::create_directories(files);
    for (const auto& [name, size] : package.files) {
      std::ofstream(files / name, std::ios::binary) << std::string(size, package.fill);
    }
  }
  return file;
}

}  // namespace package_testing
