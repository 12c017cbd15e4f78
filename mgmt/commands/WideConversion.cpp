/*
 * Converts between the wide records and the 8-bit library forms. NarrowField narrows a whole wide
 * text first and then cuts it to fit, backing off to a character boundary. WidenField widens a
 * text and copies it bounded. NarrowInitCopy walks every field of the parameter record with
 * VisitInitFields, narrowing text arrays and assigning the other fields, then narrows each list
 * entry up to the list's null terminator and packs everything into an InitCopy.
 */
#include "mgmt/commands/WideConversion.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "mgmt/commands/InitFields.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"

namespace {

using tolmira::text::field_view;

IPRange NarrowRange(const IPRangeW& range) {
  IPRange narrow{};
  NarrowField(narrow.begin, field_view(range.begin));
  NarrowField(narrow.end, field_view(range.end));
  return narrow;
}

}  // namespace

void NarrowField(char* field, std::size_t capacity, std::wstring_view text) {
  // A zero capacity writes nothing, not even a terminator.
  if (capacity == 0) return;
  const std::string narrow = tolmira::text::narrow(text);
  // One byte is held back for the terminator.
  std::size_t length = std::min(narrow.size(), capacity - 1);
  // Never end inside a multi-byte character: back up over continuation bytes.
  if (length < narrow.size()) {
    while (length > 0 && (static_cast<unsigned char>(narrow[length]) & 0xC0) == 0x80) --length;
  }
  // The size passed is length + 1, never more than capacity. For example, "abé" narrows to a, b,
  // C3, A9; with capacity 4 length starts at 3, narrow[3] is a continuation byte, so length backs
  // to 2 and "ab" is stored.
  tolmira::text::copy_bounded(field, length + 1, std::string_view(narrow).substr(0, length));
}

void WidenField(wchar_t* field, std::size_t capacity, std::string_view text) {
  tolmira::text::copy_bounded(field, capacity, std::wstring_view(tolmira::text::widen(text)));
}

InitCopy NarrowInitCopy(const InitStructW& init, wchar_t* const* subnets, IPRangeW* const* ranges) {
  InitStruct narrow{};
  VisitInitFields(
      [](auto& to, const auto& from) {
        // Array fields are the text fields and are narrowed within their own size; every other
        // visited field is assigned directly.
        if constexpr (std::is_array_v<std::remove_reference_t<decltype(to)>>) {
          NarrowField(to, field_view(from));
        } else {
          to = from;
        }
      },
      narrow, init);

  std::vector<std::string> subnet_texts;
  // A null list yields no entries, and reading stops at the first null entry.
  for (std::size_t i = 0; subnets != nullptr && subnets[i] != nullptr; ++i) {
    subnet_texts.push_back(tolmira::text::narrow(subnets[i]));
  }
  std::vector<IPRange> range_entries;
  for (std::size_t i = 0; ranges != nullptr && ranges[i] != nullptr; ++i) {
    range_entries.push_back(NarrowRange(*ranges[i]));
  }
  return InitCopy(narrow, std::move(subnet_texts), std::move(range_entries));
}

// type and code are copied unchanged, and the text is widened and cut to the wide field's size.
ErrorStructW WidenErrorRecord(const ErrorStruct& err) {
  ErrorStructW wide{};
  wide.type = err.type;
  wide.code = err.code;
  WidenField(wide.text, field_view(err.text));
  return wide;
}
