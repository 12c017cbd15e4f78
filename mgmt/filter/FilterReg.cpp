/*
 * Builds the filtered registry content in memory during construction: it reads the template, then
 * the input, then creates the output file holding only the header. From the template,
 * [KeywordSections] goes into keywords_, [Keep-SectionSubsection] into keep_ when the keyword
 * section lists it, and every section into result_; the keyword sections are then removed from
 * result_ again. The input's sections pass through InputSectionHandler, which works on result_ and
 * keep_. The Remove and Add methods edit result_, and Release writes it to the output file and
 * deletes the object.
 */
#include "mgmt/filter/FilterReg.h"

#include <memory>
#include <optional>

#include "mgmt/filter/FileHeader.h"
#include "mgmt/filter/FilterIniFileTypes.h"
#include "mgmt/filter/IniReaders.h"
#include "mgmt/filter/RegistryFileWriter.h"
#include "platform/fs/files/file_content.h"
#include "platform/fs/files/file_ops.h"
#include "platform/profile/profile_file.h"
#include "platform/text/text.h"

namespace fs = tolmira::fs;
namespace profile = tolmira::profile;

namespace {

constexpr std::wstring_view kKeywordSections = L"KeywordSections";
constexpr std::wstring_view kKeepSection = L"Keep-SectionSubsection";

// A null text becomes the empty string, so the string overloads never receive a null pointer.
std::string Text8(const char* text) { return text ? text : ""; }
std::wstring Wide(const std::string& text) { return tolmira::text::widen(text); }

// The file of this machine that a path names; nothing when it cannot be
// mapped.
std::optional<std::filesystem::path> Locate(const char* path) {
  auto located = profile::locate(Wide(Text8(path)));
  if (!located) return std::nullopt;
  return std::move(located).value();
}

bool Exists(const std::optional<std::filesystem::path>& path) { return path && fs::file_exists(*path); }

}  // namespace

FilterReg::FilterReg(const char* input_path, const char* template_path, const char* output_path,
                     int buffer_size)
    : buffer_size_(buffer_size > 0 ? static_cast<std::size_t>(buffer_size) : kDefaultBufferSize) {
  const auto template_file = Locate(template_path);
  if (!Exists(template_file)) throw TemplFileNotFoundEx();
  ReadTemplate(*template_file);

  const auto input_file = Locate(input_path);
  if (!Exists(input_file)) throw InfileNotFoundEx();
  ReadInput(*input_file);

  // The output file need not exist yet; only a path that cannot be mapped fails here.
  const auto output_file = Locate(output_path);
  if (!output_file) throw OutfileWriteEx();
  output_ = *output_file;
  CreateOutput();
}

void FilterReg::ReadTemplate(const std::filesystem::path& template_path) {
  // MendHeader may rewrite the template on disk; its read and write exceptions leave as they are,
  // not as template classes.
  const profile::IniDocument file(MendHeader(template_path));

  EntryMapHandler keyword_handler(keywords_);
  WalkSections(file, SingleNameReader(std::wstring(kKeywordSections)), keyword_handler, buffer_size_);
  // Adds KeywordSections to keywords_ as a keyword of its own, so that the loop at the end also
  // drops that section from result_.
  StoreEntry(keywords_, RegEntry(L"", kKeywordSections));

  if (keywords_.contains({std::wstring(kKeywordSections), std::wstring(kKeepSection)})) {
    WalkSections(file, SingleNameReader(std::wstring(kKeepSection)), keep_, buffer_size_);
  }

  EntryMapHandler result_handler(result_);
  try {
    // Only this walk turns a buffer overflow into TemplOutOfMem; an overflow in the two walks
    // above is not translated.
    WalkSections(file, SectionNamesReader(), result_handler, buffer_size_);
  } catch (const OutOfBufferMemException&) {
    throw TemplOutOfMem();
  }

  // Each keyword drops its section and every section below it: "A" removes [A] and [A\B], but not
  // [AB].
  for (const auto& [key, keyword] : keywords_) RemoveKeyPath(keyword.Name());
}

void FilterReg::ReadInput(const std::filesystem::path& input_path) {
  std::string bytes;
  try {
    bytes = MendHeader(input_path);
  } catch (const FileWriteException&) {
    throw InfileWriteEx();
  } catch (const FileReadException&) {
    throw InfileReadEx();
  }
  const profile::IniDocument file(bytes);

  InputSectionHandler input_handler(result_, keep_);
  try {
    WalkSections(file, SectionNamesReader(), input_handler, buffer_size_);
  } catch (const OutOfBufferMemException&) {
    throw InfileOutOfMem();
  }
}

void FilterReg::CreateOutput() {
  try {
    CreateWithHeader(output_);
  } catch (const FileWriteException&) {
    throw OutfileWriteEx();
  }
}

void FilterReg::RemoveKeyPath(const std::wstring& key_path) {
  // The trailing backslash keeps a sibling such as "AB" from matching the key "A".
  const std::wstring below = key_path + L"\\";
  std::erase_if(result_, [&](const auto& item) {
    const std::wstring& section = item.first.section;
    return section == key_path || section.starts_with(below);
  });
}

void FilterReg::RemoveEntry(const char* key_path, const char* value_name) {
  RemoveEntry(Text8(key_path), Text8(value_name));
}

void FilterReg::RemoveEntry(const std::string& key_path, const std::string& value_name) {
  if (value_name.empty()) {
    RemoveKeyPath(Wide(key_path));
    return;
  }
  // The value name is parsed as the start of a registry-file line, so a quoted "Name" names Name;
  // erasing an absent entry does nothing.
  result_.erase({Wide(key_path), ParseEntryLine(Wide(value_name)).name});
}

void FilterReg::RemoveKey(const char* key_path) { RemoveKeyPath(Wide(Text8(key_path))); }

void FilterReg::AddEntry(const char* key_path, const char* value_name, const char* value) {
  AddEntry(Text8(key_path), Text8(value_name), Text8(value));
}

void FilterReg::AddEntry(const std::string& key_path, const std::string& value_name, const std::string& value) {
  // Joining name and value into one "name=value" line passes the entry through the same parsing
  // that file lines get.
  StoreEntry(result_, RegEntry(Wide(key_path), Wide(value_name + "=" + value)));
}

void FilterReg::Release() {
  // Ownership is taken before the write, so the object is deleted even when the write throws.
  const std::unique_ptr<FilterReg> self(this);
  if (fs::replace_file(output_, FormatRegistryFile(result_)) != ERROR_SUCCESS) throw OutfileWriteEx();
}
