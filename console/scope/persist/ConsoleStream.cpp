/*
 * Converts the console file's database records to and from a byte layout that does not depend on
 * the host's byte order or wchar_t width. Encoding writes the count, then for each record the type
 * and three fixed, zero-filled UTF-16LE fields. Decoding first checks the total length against the
 * count, then reads each record at its fixed offset. Decoding stops at the first bad field,
 * returning its message with the record numbered from 1. Encoder and decoder meet only through the
 * offsets and sizes defined here and in the header.
 */
#include "console/scope/persist/ConsoleStream.h"

#include <optional>

#include "dbserver/operations/Records.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace {

constexpr std::size_t kTypeOffset = 0;
constexpr std::size_t kServerOffset = 4;
// Name starts at 4 + 2*260 = 524, description at 524 + 2*128 = 780, and 780 + 2*255 = 1290 ends
// the record. The static_assert stops the build if a field size changes without the record size.
constexpr std::size_t kNameOffset = kServerOffset + 2 * kConsoleServerChars;
constexpr std::size_t kDescriptionOffset = kNameOffset + 2 * kConsoleNameChars;
static_assert(kDescriptionOffset + 2 * kConsoleDescriptionChars == kConsoleRecordSize);

constexpr const wchar_t* kTruncatedCount = L"The console file is damaged: it ends before the number of its databases.";
constexpr const wchar_t* kBadCount = L"The console file is damaged: it names %d databases.";
constexpr const wchar_t* kTruncatedRecords = L"The console file is damaged: it ends inside its database records (%d named).";
constexpr const wchar_t* kTrailingBytes = L"The console file is damaged: it holds more than its %d database records.";
constexpr const wchar_t* kBadType = L"The console file is damaged: database %d has the unknown database type %d.";
constexpr const wchar_t* kBadText = L"The console file is damaged: the %s of database %d cannot be read.";

// Lowest byte first, whatever the host order: the value 1 becomes 01 00 00 00, and -1 becomes four
// FF bytes.
void PutInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

std::int32_t GetInt32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t bits = 0;
  // Byte at+3 is shifted in first, so byte at+0 ends in the lowest bits. Callers must supply at
  // least four bytes from at.
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | bytes[at + static_cast<std::size_t>(i)];
  return static_cast<std::int32_t>(bits);
}

// The text as UTF-16LE in a field of `chars` units, cut before a character
// that does not fit whole, zero-filled.
void PutText(std::vector<std::uint8_t>& out, const std::wstring& text, std::size_t chars) {
  std::u16string units;
  for (const wchar_t c : text) {
    // Converting one wchar_t at a time lets a character that needs more than one UTF-16 unit be
    // written whole or not at all.
    const std::u16string one = tolmira::text::to_utf16(std::wstring_view(&c, 1));
    // The first character that does not fit ends the text; later, shorter characters are dropped
    // too. With 128 units, 127 units followed by a two-unit character stop at 127.
    if (units.size() + one.size() > chars) break;
    units += one;
  }
  // Zero-filling makes every field its full size. A text that fills the field exactly gets no
  // terminator, which the decoder accepts only for the description.
  units.resize(chars, u'\0');
  for (const char16_t unit : units) {
    // Low byte first, matching the decoder's field[at] | field[at + 1] << 8.
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
}

// The text of a field up to its terminator; none when a terminator is
// required and missing, or when the text holds a control character or a
// lone surrogate.
std::optional<std::wstring> GetText(std::span<const std::uint8_t> field, bool needsTerminator) {
  std::u16string units;
  bool terminated = false;
  // Steps by whole units; the field sizes are even, so no byte is left over.
  for (std::size_t at = 0; at + 1 < field.size(); at += 2) {
    const char16_t unit = static_cast<char16_t>(field[at] | (field[at + 1] << 8));
    if (unit == u'\0') {
      terminated = true;
      break;
    }
    // Control characters and DEL refuse the whole field; bytes after the terminator are never
    // inspected.
    if (unit < 0x20 || unit == 0x7F) return std::nullopt;
    units.push_back(unit);
  }
  if (needsTerminator && !terminated) return std::nullopt;
  // A high surrogate must be followed directly by a low one, and the pair is skipped as one
  // character. D83D DE00 passes, while D83D alone, or DE00 alone, refuses the field.
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return std::nullopt;
    }
  }
  return tolmira::text::from_utf16(units);
}

// Only these six connection types are accepted; any other stored value refuses the stream.
bool IsKnownDatabaseType(std::int32_t type) {
  switch (type) {
    case DBCONNECT_ACCESS:
    case DBCONNECT_SQLSERVER:
    case DBCONNECT_ORACLE:
    case DBCONNECT_SYBASE:
    case DBCONNECT_SQLITE:
    case DBCONNECT_POSTGRESQL:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<std::uint8_t> EncodeConsoleStream(std::span<const ConsoleNodeRecord> records) {
  std::vector<std::uint8_t> out;
  // Reserves the exact encoded size, 4 bytes of count plus 1290 per record, so the buffer grows
  // once.
  out.reserve(4 + records.size() * kConsoleRecordSize);
  PutInt32(out, static_cast<std::int32_t>(records.size()));
  for (const ConsoleNodeRecord& record : records) {
    PutInt32(out, record.type);
    PutText(out, record.server, kConsoleServerChars);
    PutText(out, record.name, kConsoleNameChars);
    PutText(out, record.description, kConsoleDescriptionChars);
  }
  return out;
}

std::variant<std::vector<ConsoleNodeRecord>, std::wstring> DecodeConsoleStream(std::span<const std::uint8_t> bytes) {
  using tolmira::text::format;
  if (bytes.size() < 4) return std::wstring(kTruncatedCount);
  const std::int32_t count = GetInt32(bytes, 0);
  // Rejecting negative or oversized counts before the multiplication keeps expected within
  // kMaxConsoleStreamSize.
  if (count < 0 || count > kMaxConsoleDatabases) return format(kBadCount, count);
  // The length must match exactly: a count of 2 requires 4 + 2 * 1290 = 2584 bytes.
  const std::size_t expected = 4 + kConsoleRecordSize * static_cast<std::size_t>(count);
  if (bytes.size() < expected) return format(kTruncatedRecords, count);
  // A single extra byte refuses the stream. ReadStream reads one byte past the largest valid size
  // so that an oversized stream reaches this check.
  if (bytes.size() > expected) return format(kTrailingBytes, count);

  std::vector<ConsoleNodeRecord> records;
  for (std::int32_t index = 0; index < count; ++index) {
    const auto record = bytes.subspan(4 + kConsoleRecordSize * static_cast<std::size_t>(index), kConsoleRecordSize);
    // Messages number databases from 1, not from the loop index.
    const int number = index + 1;
    ConsoleNodeRecord decoded;
    decoded.type = GetInt32(record, kTypeOffset);
    if (!IsKnownDatabaseType(decoded.type)) return format(kBadType, number, decoded.type);
    auto server = GetText(record.subspan(kServerOffset, 2 * kConsoleServerChars), true);
    if (!server) return format(kBadText, L"server", number);
    auto name = GetText(record.subspan(kNameOffset, 2 * kConsoleNameChars), true);
    // A terminated but empty name is refused as well as an unreadable one.
    if (!name || name->empty()) return format(kBadText, L"name", number);
    // No terminator is required here because a 255-unit description fills its field without one.
    auto description = GetText(record.subspan(kDescriptionOffset, 2 * kConsoleDescriptionChars), false);
    if (!description) return format(kBadText, L"description", number);
    decoded.server = std::move(*server);
    decoded.name = std::move(*name);
    decoded.description = std::move(*description);
    records.push_back(std::move(decoded));
  }
  return records;
}
