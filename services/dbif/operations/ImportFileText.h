#pragma once
// The text of an import file (the package, default image and default package
// files of DB_ImportFiles): UTF-8, one record a line, lines ending in CR LF
// or LF (the last line may have no line end), fields separated by every
// comma, with no quoting or escaping of any kind.
//
// Blank lines are skipped. A line holds at most 10 fields of at most 255
// characters each; fields that a line does not hold are empty. A text that
// breaks these rules is refused as a whole, with a text that names the file
// and the line, so that no record of it is cut or split.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kMaxImportFields = 10;
inline constexpr std::size_t kMaxImportFieldChars = 255;

struct ImportRecord {
  std::size_t line = 0;              // the line's number in the file, from 1
  std::vector<std::wstring> fields;  // always kMaxImportFields of them
};

struct ImportText {
  std::vector<ImportRecord> records;
  std::wstring refusal;  // why the text is refused; empty when it is not
};

// The records of a file's bytes; the path only names the file in a refusal.
ImportText ParseImportText(std::string_view bytes, std::wstring_view path);
