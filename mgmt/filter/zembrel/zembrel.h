#pragma once
// Zembrel: the registry-file filter front end that the console calls when it
// customises an image package. It filters a registry file against the
// exclusion template through the system's registry-file filter and reports
// a failure in a record of its own size.
#include <cstdint>
#include <filesystem>

#include "platform/base/export.h"

extern "C" {

// The result record: the category and the code of a failure (the values of
// the management error record), then its text. The caller provides it.
struct ZembrelResult {
  std::int32_t type;
  std::int32_t code;
  char text[260];
};
static_assert(sizeof(ZembrelResult) == 268, "callers provide 268 bytes for the result record");

// Writes outputPath as the registry file inputPath without the entries that
// the named exclusions of templatePath's [AvailableExclusions] section list.
// All three paths are 8-bit text, used as given. exclusions: names ended by a
// null pointer (or an empty name); null means none. reserved: callers pass 0.
// 1 when the output file has been written; otherwise 0, with result (when
// not null) holding type 1 and one of the codes
//   4800 the filter library is missing;
//   4801 the input file does not exist;   4802 it cannot be read;
//   4803 it cannot be mended in place;    4804 an input section is too large;
//   4805 the template does not exist;     4806 a template section is too large;
//   4807 the output cannot be written;    4808 a name the template does not list;
//   4899 any other failure of the filter;
// and the filter's text of the failure.
TOLMIRA_API int Zembrel(const char* inputPath, const char* outputPath, const char* templatePath,
                        const char* const* exclusions, int reserved, ZembrelResult* result);

}  // extern "C"

namespace tolmira::zembrel {

// Zembrel with the filter library loaded from filterLibrary instead of its
// place beside the management library.
TOLMIRA_API int ZembrelWith(const std::filesystem::path& filterLibrary, const char* inputPath,
                            const char* outputPath, const char* templatePath, const char* const* exclusions,
                            ZembrelResult* result);

}  // namespace tolmira::zembrel
