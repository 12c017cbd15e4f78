#pragma once
// The filter object: the filter pass over a template and an input registry
// file, the result it keeps, the edits of that result, and the output file.
//
// The template decides which entries the output has, with their default
// values; the input gives the values of those entries, and whole keys that
// the template marks to be kept. Sections that [KeywordSections] names
// (itself included) steer the pass and never reach the output.
#include <cstddef>
#include <filesystem>
#include <string>

#include "mgmt/filter/IFilterReg.h"
#include "mgmt/filter/RegEntry.h"
#include "mgmt/filter/SectionHandlers.h"

class FilterReg final : public IFilterReg {
 public:
  // Section characters used when the caller gives no buffer size.
  static constexpr std::size_t kDefaultBufferSize = 100000;

  // Runs the whole pass; the output file then holds only its header. Paths
  // are 8-bit text; a bare file name lies in the Windows directory, as for
  // the profile functions.
  FilterReg(const char* input_path, const char* template_path, const char* output_path, int buffer_size);
  ~FilterReg() = default;
  FilterReg(const FilterReg&) = delete;
  FilterReg& operator=(const FilterReg&) = delete;

  void RemoveEntry(const char* key_path, const char* value_name) override;
  void RemoveEntry(const std::string& key_path, const std::string& value_name) override;
  void RemoveKey(const char* key_path) override;
  void AddEntry(const char* key_path, const char* value_name, const char* value) override;
  void AddEntry(const std::string& key_path, const std::string& value_name, const std::string& value) override;
  void Release() override;

 private:
  void ReadTemplate(const std::filesystem::path& template_path);
  void ReadInput(const std::filesystem::path& input_path);
  void CreateOutput();
  // Removes every entry of the key and of the keys below it.
  void RemoveKeyPath(const std::wstring& key_path);

  std::filesystem::path output_;
  std::size_t buffer_size_;
  EntryMap keywords_;
  EntryMap result_;
  KeepSetHandler keep_;
};
