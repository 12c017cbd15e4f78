// Fuzz entry for the text of import files: any bytes must be read or refused
// without fault; a text that reads gives records of exactly the fields the
// format allows, in increasing line order, and the records written back as
// lines read back to the same fields.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/text.h"
#include "services/dbif/operations/ImportFileText.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// The records as lines, after a byte-order mark: a reader drops one at the
// start, so a first field that begins with U+FEFF keeps it.
std::string WriteBack(const ImportText& text) {
  std::string lines = "\xEF\xBB\xBF";
  for (const ImportRecord& record : text.records) {
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
      lines += (i == 0 ? "" : ",") + tolmira::text::narrow(record.fields[i]);
    }
    lines += "\r\n";
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ImportText text = ParseImportText(std::string_view(reinterpret_cast<const char*>(data), size), L"fuzz.txt");
  if (!text.refusal.empty()) return 0;
  std::size_t line = 0;
  for (const ImportRecord& record : text.records) {
    require(record.line > line && record.fields.size() == kMaxImportFields);
    for (const std::wstring& field : record.fields) require(field.size() <= kMaxImportFieldChars);
    line = record.line;
  }
  const ImportText again = ParseImportText(WriteBack(text), L"fuzz.txt");
  require(again.refusal.empty() && again.records.size() == text.records.size());
  for (std::size_t i = 0; i < text.records.size(); ++i) require(again.records[i].fields == text.records[i].fields);
  return 0;
}
