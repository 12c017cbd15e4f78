// The version comparison of CV lines.

#include "services/ipclient/script/file_version_compare.h"

#include <cwctype>

// Reads up to four parts, taking each part's leading digits and skipping the rest up to the next
// dot. "1.2b.30" gives {1,2,30,0}, and a part that starts with a non-digit is 0.
FileVersion ParseFileVersion(std::wstring_view text) {
  FileVersion version{};
  std::size_t part = 0;
  std::size_t i = 0;
  while (part < version.size() && i < text.size()) {
    unsigned long value = 0;
    while (i < text.size() && std::iswdigit(text[i])) {
      // The value is kept to 24 bits while digits accumulate, then stored in 16 bits. "70000"
      // therefore becomes 70000 - 65536 = 4464.
      value = (value * 10 + static_cast<unsigned long>(text[i] - L'0')) & 0xFFFFFFUL;
      ++i;
    }
    version[part++] = static_cast<std::uint16_t>(value);
    while (i < text.size() && text[i] != L'.') ++i;
    // Steps over the dot; once past the end, the outer loop stops and the remaining parts stay 0.
    ++i;
  }
  return version;
}

std::optional<VersionOperator> ParseVersionOperator(std::wstring_view text) {
  if (text.empty()) return std::nullopt;
  // Only the second character is looked at, so "<=" and "<=x" both mean lessOrEqual. "!" and "="
  // ignore what follows, so "!=" reads as notEqual and "==" as equal.
  const bool orEqual = text.size() > 1 && text[1] == L'=';
  switch (text[0]) {
    case L'!':
      return VersionOperator::notEqual;
    case L'=':
      return VersionOperator::equal;
    case L'<':
      return orEqual ? VersionOperator::lessOrEqual : VersionOperator::less;
    case L'>':
      return orEqual ? VersionOperator::greaterOrEqual : VersionOperator::greater;
    default:
      return std::nullopt;
  }
}

// Array comparison goes part by part from the first, so {1,2,0,0} < {1,10,0,0}.
bool VersionHolds(const FileVersion& terminal, VersionOperator op, const FileVersion& wanted) {
  switch (op) {
    case VersionOperator::notEqual:
      return terminal != wanted;
    case VersionOperator::equal:
      return terminal == wanted;
    case VersionOperator::less:
      return terminal < wanted;
    case VersionOperator::lessOrEqual:
      return terminal <= wanted;
    case VersionOperator::greater:
      return terminal > wanted;
    case VersionOperator::greaterOrEqual:
      return terminal >= wanted;
  }
  return false;
}

// Each format states the opposite of its operator, describing why the line failed.
const wchar_t* VersionFailureFormat(VersionOperator op) {
  switch (op) {
    case VersionOperator::notEqual:
      return L"file version %s is equal to %s";
    case VersionOperator::equal:
      return L"file version %s is not equal to %s";
    case VersionOperator::less:
      return L"file version %s is not less than %s";
    case VersionOperator::lessOrEqual:
      return L"file version %s is not less than or equal to %s";
    case VersionOperator::greater:
      return L"file version %s is not greater than %s";
    case VersionOperator::greaterOrEqual:
      return L"file version %s is not greater than or equal to %s";
  }
  return L"";
}
