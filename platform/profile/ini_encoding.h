#pragma once
// The byte level of INI files: 8-bit (UTF-8, with or without its BOM) or
// UTF-16LE with its BOM, split into lines that keep their own bytes and line
// ends, so that a rewrite can return every untouched line byte for byte.
#include <string>
#include <string_view>
#include <vector>

namespace tolmira::profile {

enum class Encoding { Utf8, Utf16Le };

struct RawLine {
  std::string content;     // the line's bytes without its line end
  std::string terminator;  // its line end: CR LF, LF, or nothing on a last line
};

struct RawFile {
  Encoding encoding = Encoding::Utf8;
  std::string prefix;      // the byte-order mark, when the file has one
  std::string newline;     // the line end for new lines: the file's first one, else CR LF
  std::vector<RawLine> lines;
};

RawFile split_lines(std::string_view bytes);

// An empty file of the encoding (UTF-16LE files begin with their BOM).
RawFile empty_file(Encoding encoding);

// The bytes of a line in whole code units: a stray odd byte that ends a
// UTF-16 line is completed with a zero byte. A line reads as its whole
// units, so it reads the same once a line end follows it.
std::string whole_units(Encoding encoding, std::string_view content);
std::wstring decode_line(Encoding encoding, std::string_view content);
std::string encode_line(Encoding encoding, std::wstring_view text);

}  // namespace tolmira::profile
