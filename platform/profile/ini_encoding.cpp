/*
 * split_lines takes off a UTF-16LE or UTF-8 byte-order mark as the prefix and cuts the rest into
 * lines at each LF code unit. Each line keeps CR LF or LF as its terminator. The first line end
 * found sets the line end for added lines, with CR LF when the file has none. The other functions
 * convert between a line's bytes and wide text for the encoding.
 */
#include "platform/profile/ini_encoding.h"

#include "platform/text/text.h"

namespace tolmira::profile {
namespace {

constexpr std::string_view kUtf16Bom = "\xFF\xFE";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Code units of the encoding: one byte, or two little-endian bytes.
struct Units {
  std::string_view bytes;
  std::size_t width;

  std::size_t count() const { return bytes.size() / width; }
  unsigned at(std::size_t i) const {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    // The two bytes of a UTF-16 unit are little-endian: 0x0A then 0x00 give 10.
    return width == 1 ? byte(i) : byte(2 * i) | (byte(2 * i + 1) << 8);
  }
  std::string_view slice(std::size_t from, std::size_t to) const {
    // Unit indices become byte offsets: with width 2, slice(3, 5) covers bytes 6 to 9.
    return bytes.substr(from * width, (to - from) * width);
  }
};

std::string newline_bytes(Encoding encoding, bool crlf) {
  return encode_line(encoding, crlf ? L"\r\n" : L"\n");
}

}  // namespace

RawFile split_lines(std::string_view bytes) {
  RawFile file;
  // Without a byte-order mark, the encoding stays Utf8 and the prefix stays empty.
  if (bytes.substr(0, 2) == kUtf16Bom) {
    file.encoding = Encoding::Utf16Le;
    file.prefix = kUtf16Bom;
  } else if (bytes.substr(0, 3) == kUtf8Bom) {
    file.prefix = kUtf8Bom;
  }
  bytes.remove_prefix(file.prefix.size());
  const Units units{bytes, file.encoding == Encoding::Utf16Le ? 2U : 1U};

  bool style_known = false;
  bool crlf = true;
  std::size_t start = 0;
  // count() leaves out an odd trailing byte of a UTF-16 file, which the rest picks up below.
  for (std::size_t i = 0; i < units.count(); ++i) {
    if (units.at(i) != '\n') continue;
    // The CR must lie within this line (i > start), so an LF right after a line end never takes an
    // earlier CR.
    const bool has_cr = i > start && units.at(i - 1) == '\r';
    const std::size_t end = has_cr ? i - 1 : i;
    file.lines.push_back({std::string(units.slice(start, end)), std::string(units.slice(end, i + 1))});
    if (!style_known) {
      // Only the first line end decides the style for new lines.
      crlf = has_cr;
      style_known = true;
    }
    start = i + 1;
  }
  // The rest, with an odd trailing byte of a UTF-16 file kept as it is.
  const std::string_view rest = bytes.substr(start * units.width);
  // A final line without a line end gets an empty terminator; nothing is added when the file ends
  // with a line end.
  if (!rest.empty()) file.lines.push_back({std::string(rest), std::string()});
  file.newline = newline_bytes(file.encoding, crlf);
  return file;
}

RawFile empty_file(Encoding encoding) {
  RawFile file;
  file.encoding = encoding;
  if (encoding == Encoding::Utf16Le) file.prefix = kUtf16Bom;
  file.newline = newline_bytes(encoding, true);
  return file;
}

std::string whole_units(Encoding encoding, std::string_view content) {
  std::string whole(content);
  // Three bytes become four, the last one zero.
  if (encoding == Encoding::Utf16Le && whole.size() % 2 != 0) whole += '\0';
  return whole;
}

std::wstring decode_line(Encoding encoding, std::string_view content) {
  return encoding == Encoding::Utf16Le ? text::from_utf16le_bytes(whole_units(encoding, content))
                                       : text::widen(content);
}

std::string encode_line(Encoding encoding, std::wstring_view text) {
  return encoding == Encoding::Utf16Le ? text::to_utf16le_bytes(text) : text::narrow(text);
}

}  // namespace tolmira::profile
