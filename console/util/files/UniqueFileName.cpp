/*
 * Finds a file name not yet used in a folder by counting up from a start value and testing each
 * candidate with file_exists; the start is the caller's counter or a number built from the local
 * time.
 */
#include "console/util/files/UniqueFileName.h"

#include <ctime>
#include <limits>

#include "console/util/text/NameChecks.h"
#include "platform/fs/files/file_ops.h"
#include "platform/text/format.h"

namespace quillane {

DWORD TimeStampCounter() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char digits[32] = {};
  std::strftime(digits, sizeof digits, "%y%m%d%H%M%S", &local);
  DWORD value = 0;
  // Twelve digits do not fit in 32 bits, so the unsigned arithmetic wraps; the result serves only
  // as a start value for the search.
  for (const char* c = digits; *c; ++c) value = value * 10 + static_cast<DWORD>(*c - '0');
  return value;
}

std::wstring MakeUniqueFileName(std::wstring_view folder, std::wstring_view extension,
                                std::optional<std::wstring_view> second_extension, DWORD* counter,
                                bool test_bare_name) {
  std::wstring base(folder);
  AddTrailingBackslash(base);
  DWORD local = counter ? *counter : TimeStampCounter();
  // With a caller's counter the search counts in the caller's variable, so the caller sees the
  // number of the name returned; otherwise it counts in a local copy.
  DWORD& value = counter ? *counter : local;
  // Each number for which any tested name exists moves on to the next; the loop ends only on a
  // free name or at the largest DWORD.
  for (;; ++value) {
    if (value == std::numeric_limits<DWORD>::max()) return {};
    const std::wstring candidate = tolmira::text::format(L"%s%u.%s", base, value, extension);
    if (tolmira::fs::file_exists(candidate)) continue;
    if (test_bare_name && tolmira::fs::file_exists(tolmira::text::format(L"%s%u", base, value))) continue;
    if (second_extension &&
        tolmira::fs::file_exists(tolmira::text::format(L"%s%u.%s", base, value, *second_extension))) {
      continue;
    }
    return candidate;
  }
}

}  // namespace quillane
