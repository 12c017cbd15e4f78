/*
 * Splits an import file's bytes into numbered records. A leading UTF-8 mark is dropped and each
 * line ends at LF. Blank lines are skipped, and every other line is checked as UTF-8, split at
 * each comma and padded to kMaxImportFields. The first line that breaks a rule stops the parse
 * with a refusal, and records gathered before it stay in the result.
 */
#include "services/dbif/operations/ImportFileText.h"

#include <utility>

#include "platform/text/format.h"
#include "platform/text/text.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// The line's text when its bytes are UTF-8; decoding and encoding again
// changes any byte sequence that is not.
bool DecodeUtf8(std::string_view bytes, std::wstring& text) {
  text = tolmira::text::widen(bytes);
  return tolmira::text::narrow(text) == bytes;
}

}  // namespace

ImportText ParseImportText(std::string_view bytes, std::wstring_view path) {
  using tolmira::text::format;
  ImportText result;
  if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());

  std::size_t number = 0;
  while (!bytes.empty()) {
    // The count rises before the blank test, so skipped lines still advance the numbers given in
    // records and refusals.
    ++number;
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    // Only a line ended by LF loses a CR, so a last line without LF keeps a trailing CR byte.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (IsBlank(line)) continue;

    std::wstring text;
    if (!DecodeUtf8(line, text)) {
      result.refusal = format(L"Fail to read data from import file %s: line %d is not UTF-8 text", path, number);
      return result;
    }
    ImportRecord record{number, {}};
    for (std::size_t start = 0;;) {
      const std::size_t comma = text.find(L',', start);
      // Each comma closes a field, so "a,,b" gives "a", "" and "b", and a trailing comma adds one
      // empty field.
      record.fields.push_back(text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
      if (record.fields.back().size() > kMaxImportFieldChars) {
        result.refusal = format(L"Line %d of %s: field %d is longer than %d characters", number, path,
                                record.fields.size(), kMaxImportFieldChars);
        return result;
      }
      if (comma == std::wstring::npos) break;
      // This is checked only when another comma follows, so exactly ten fields pass and an
      // eleventh is refused before it is read.
      if (record.fields.size() == kMaxImportFields) {
        result.refusal = format(L"Line %d of %s holds more than %d fields", number, path, kMaxImportFields);
        return result;
      }
      start = comma + 1;
    }
    // Pads a short line with empty fields; it never shrinks one, since the loop stops at ten.
    record.fields.resize(kMaxImportFields);
    result.records.push_back(std::move(record));
  }
  return result;
}
