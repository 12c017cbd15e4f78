#pragma once
// The filter library loaded by name, as its callers load it, and a test
// fixture with a private folder for the files of a filter run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "mgmt/filter/IFilterReg.h"
#include "testing/temp_root.h"

namespace tarnwicke_testing {

class FilterLibrary {
 public:
  FilterLibrary();
  ~FilterLibrary();
  FilterLibrary(const FilterLibrary&) = delete;
  FilterLibrary& operator=(const FilterLibrary&) = delete;

  C_CreateFilterFn create = nullptr;
  C_RemoveEntryFn remove_entry = nullptr;
  C_DestroyFilterFn destroy = nullptr;

 private:
  void* handle_ = nullptr;
};

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

// A UTF-16LE file with the filter's header; each '\n' of the text becomes
// CR LF.
std::string RegistryFile(std::wstring_view text);
// The text of such a file after its header.
std::wstring RegistryText(std::string_view bytes);

// The folder of the golden files.
std::filesystem::path DataFolder();

class FilterTest : public ::testing::Test {
 protected:
  std::filesystem::path PathOf(std::string_view name) const { return root_.path() / name; }
  // C_CreateFilter on files of the test's folder.
  IFilterReg* Create(std::string_view input, std::string_view templ, std::string_view output,
                     int buffer_size = 0) const;

  tolmira::testing::TempRoot root_;
  FilterLibrary library_;
};

}  // namespace tarnwicke_testing
