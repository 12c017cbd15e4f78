// The in-place patch of one boot image.
#include "services/comms/boot/BootImage.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/fs/paths/path_map.h"
#include "platform/text/text.h"

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The field block: user, password, domain, repository path, boot script.
constexpr std::array<std::size_t, 5> kFieldWidths = {20, 14, 15, 40, 40};
// This is the width of each of the two columns of a hosts line, the address and the server name.
constexpr std::size_t kHostsColumnWidth = 15;
constexpr std::size_t kVersionBytes = 12;    // "VERSION", a separator, four bytes of version text
// The version text starts after "VERSION" and its separator byte, so "VERSION=1.00" has "1.00" at
// offset 8.
constexpr std::size_t kVersionTextAt = 8;

// The value is padded with spaces to `width` but never cut; PatchBootImage rejects longer values
// before any is padded.
std::string Padded(const std::string& value, std::size_t width) {
  std::string text = value;
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// The end of the file is measured and the position then restored, so the caller's position is
// unchanged.
long FileSize(std::FILE* file) {
  const long here = std::ftell(file);
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fseek(file, here, SEEK_SET);
  return size;
}

// Writes over the bytes at the current position; false (nothing written)
// when the text would run past the end of the file.
bool WriteInPlace(std::FILE* file, const std::string& text) {
  // C requires a seek between reading and writing on an update stream. This null seek makes the
  // write after FindInFile's reads valid, and the one after fwrite makes the next read valid.
  std::fseek(file, 0, SEEK_CUR);
  // Refusing to extend the file keeps the image size fixed: a 21-byte write at offset 990 of a
  // 1000-byte file is refused.
  if (std::ftell(file) + static_cast<long>(text.size()) > FileSize(file)) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  std::fseek(file, 0, SEEK_CUR);
  return written;
}

// The version behind "VERSION" at the current position, times 100.
int VersionTimes100(std::FILE* file) {
  char bytes[kVersionBytes + 1] = {};
  // The read starts at the first byte of "VERSION", where FindInFile leaves the file; a short read
  // gives -1, which fails the check against 100.
  if (std::fread(bytes, 1, kVersionBytes, file) != kVersionBytes) return -1;
  std::fseek(file, 0, SEEK_CUR);
  // strtod stops at the first byte that is not part of a number: "1.00" gives 1.0, and times 100
  // that gives 100.
  return static_cast<int>(std::strtod(bytes + kVersionTextAt, nullptr) * 100);
}

// Each block is found by its marker, then VERSION, then five '=' in field order. Each '=' is
// rewritten with its value padded to the field's width, so the user "admin" becomes "=admin" and
// 15 spaces, 21 bytes. The search for the next marker resumes after the last field written.
int PatchFieldBlocks(std::FILE* file, const std::array<std::string, 5>& values) {
  while (FindInFile(file, kBootImageMarker) == FIND_FOUND) {
    if (FindInFile(file, L"VERSION") != FIND_FOUND) return PATCH_NO_VERSION;
    if (VersionTimes100(file) != 100) return PATCH_BAD_VERSION;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (FindInFile(file, L"=") != FIND_FOUND) return PATCH_NO_FIELD;
      // A field that would run past the end of the file gives the same result as a missing '=',
      // and the fields before it stay written.
      if (!WriteInPlace(file, "=" + Padded(values[i], kFieldWidths[i]))) return PATCH_NO_FIELD;
    }
  }
  return PATCH_DONE;
}

void PatchHostsLines(std::FILE* file, const std::string& address, const std::string& name) {
  // The field pass ends with the end-of-file indicator set, and FindInFile returns FIND_AT_END
  // while it is set. rewind clears the indicator and starts the hosts search at the first byte.
  std::rewind(file);
  // The address and the name are each padded to 15 with a space between them, 31 bytes in all.
  const std::string line = Padded(address, kHostsColumnWidth) + " " + Padded(name, kHostsColumnWidth);
  // FindInFile leaves the file at the marker's first byte, so skipping the marker's length plus
  // two places the line two bytes after the marker.
  const long skip = static_cast<long>(tolmira::text::narrow(kBootImageHostsMarker).size()) + 2;
  while (FindInFile(file, kBootImageHostsMarker) == FIND_FOUND) {
    std::fseek(file, skip, SEEK_CUR);
    // A line that would run past the end of the file ends the pass silently, and PatchBootImage
    // still reports success.
    if (!WriteInPlace(file, line)) return;
  }
}

}  // namespace

// Bytes are compared with the narrowed text. In the inner loop a mismatch or EOF ends the attempt,
// and the scan resumes with the byte after the mismatching one.
int FindInFile(std::FILE* file, const wchar_t* text) {
  if (file == nullptr) return FIND_NO_FILE;
  if (std::feof(file)) return FIND_AT_END;
  if (text == nullptr || *text == L'\0') return FIND_EMPTY_TEXT;
  const std::string wanted = tolmira::text::narrow(text);
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    if (static_cast<char>(c) != wanted[0]) continue;
    std::size_t matched = 1;
    while (matched < wanted.size()) {
      c = std::fgetc(file);
      if (c == EOF || static_cast<char>(c) != wanted[matched]) break;
      ++matched;
    }
    if (matched == wanted.size()) {
      // The whole match has been consumed, so seeking back by its length leaves the file at its
      // first byte.
      std::fseek(file, -static_cast<long>(wanted.size()), SEEK_CUR);
      return FIND_FOUND;
    }
    if (c == EOF) break;
  }
  // ferror tells a read failure apart from a plain end of file.
  return std::ferror(file) ? FIND_READ_ERROR : FIND_NOT_FOUND;
}

int PatchBootImage(const wchar_t* imagePath, const wchar_t* user, const wchar_t* password,
                   const wchar_t* domain, const wchar_t* repositoryPath, const wchar_t* bootScriptPath,
                   const wchar_t* serverName, const wchar_t* serverAddress) {
  using tolmira::text::narrow;
  // Null pointers become empty text. The trailing backslash is dropped before the width check, so
  // a 41-character path ending in one fits the 40-byte field.
  std::string repository = narrow(repositoryPath ? repositoryPath : L"");
  if (!repository.empty() && repository.back() == '\\') repository.pop_back();
  const std::array<std::string, 5> values = {narrow(user ? user : L""), narrow(password ? password : L""),
                                             narrow(domain ? domain : L""), repository,
                                             narrow(bootScriptPath ? bootScriptPath : L"")};
  const std::string address = narrow(serverAddress ? serverAddress : L"");
  const std::string name = narrow(serverName ? serverName : L"");
  // A longer value would overwrite the bytes behind its field.
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Every width is checked before the file opens, so a value that is too long leaves the image
    // untouched.
    if (values[i].size() > kFieldWidths[i]) return PATCH_VALUE_TOO_LONG;
  }
  if (address.size() > kHostsColumnWidth || name.size() > kHostsColumnWidth) return PATCH_VALUE_TOO_LONG;

  const auto mapped = tolmira::fs::map_path(imagePath ? imagePath : L"");
  if (!mapped) return PATCH_CANNOT_OPEN;
  // "rb+" opens an existing file for update without truncating it and fails when the file is
  // absent; the deleter closes it on every return.
  FilePtr file(std::fopen(mapped->c_str(), "rb+"), &std::fclose);
  if (!file) return PATCH_CANNOT_OPEN;

  // Hosts lines are patched only when every field block succeeded.
  const int result = PatchFieldBlocks(file.get(), values);
  if (result != PATCH_DONE) return result;
  PatchHostsLines(file.get(), address, name);
  return PATCH_DONE;
}
