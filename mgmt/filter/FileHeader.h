#pragma once
// The header that every file of the filter begins with, FF FE 0D 00 0A 00:
// the UTF-16LE byte-order mark and a line end, so that the first section
// stands on a line of its own.
#include <filesystem>
#include <string>
#include <string_view>

inline constexpr std::string_view kFileHeader{"\xFF\xFE\x0D\x00\x0A\x00", 6};

// Makes sure a file read by the filter is UTF-16LE text that begins with the
// header. A file whose first four bytes are FF FE 0D 00 is left as it is. A
// file with only the byte-order mark gets the header in its place; a file
// without one, whose bytes are UTF-16LE text, gets the header before them.
// The file is replaced atomically, so a failure leaves it as it was. Returns
// the file's content as it is afterwards.
//
// A file that cannot be read, is shorter than 2 bytes or is not UTF-16LE
// text (an odd number of bytes, a broken surrogate pair, a zero character,
// or 8-bit text without a byte-order mark) raises FileReadException; a
// failed replacement raises FileWriteException.
std::string MendHeader(const std::filesystem::path& path);

// Creates the file, or truncates it, holding only the header; a failure
// raises FileWriteException.
void CreateWithHeader(const std::filesystem::path& path);
