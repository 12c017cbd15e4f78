#include "mgmt/filter/FileHeader.h"

#include "mgmt/filter/FilterIniFileTypes.h"
#include "platform/fs/files/file_content.h"

namespace fs = tolmira::fs;

namespace {

constexpr std::string_view kByteOrderMark{"\xFF\xFE", 2};

// The header test: the first four bytes decide (the two after them are
// compared only as far as the header's first zero byte), but the file must
// hold six.
bool HasHeader(std::string_view bytes) {
  return bytes.size() >= kFileHeader.size() && bytes.substr(0, 4) == kFileHeader.substr(0, 4);
}

unsigned CodeUnit(std::string_view bytes, std::size_t i) {
  return static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
}

// Whole UTF-16LE code units forming well-formed text without a zero character.
bool IsUtf16LeText(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const unsigned unit = CodeUnit(bytes, i);
    if (unit == 0) return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 2 >= bytes.size()) return false;
      const unsigned low = CodeUnit(bytes, i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      i += 2;
    }
  }
  return true;
}

// 8-bit text has no zero byte, while UTF-16LE text of a registry file always
// has some (the high bytes of its brackets, quotes and line ends).
bool LooksLike8BitText(std::string_view bytes) {
  return bytes.find('\0') == std::string_view::npos;
}

}  // namespace

std::string MendHeader(const std::filesystem::path& path) {
  fs::Result<std::string> content = fs::read_file(path);
  if (!content) throw FileReadException();
  const std::string_view bytes = *content;
  if (bytes.size() < kByteOrderMark.size()) throw FileReadException();

  const bool has_bom = bytes.substr(0, 2) == kByteOrderMark;
  const std::string_view text = has_bom ? bytes.substr(2) : bytes;
  if (!IsUtf16LeText(text) || (!has_bom && LooksLike8BitText(text))) throw FileReadException();
  if (HasHeader(bytes)) return std::move(content).value();

  std::string mended(kFileHeader);
  mended.append(text);
  if (fs::replace_file(path, mended) != ERROR_SUCCESS) throw FileWriteException();
  return mended;
}

void CreateWithHeader(const std::filesystem::path& path) {
  if (fs::replace_file(path, kFileHeader) != ERROR_SUCCESS) throw FileWriteException();
}
