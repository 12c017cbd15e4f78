#pragma once
// The call of the registry-file filter front end Zembrel for a configurable
// image, and the warning that reports its failure.
#include <string>
#include <vector>

namespace quillane::distribution {

// The registry file the image carries, the filtered file its copy gets and
// the exclusion template.
struct FilterPaths {
  std::wstring input;
  std::wstring output;
  std::wstring exclusionTemplate;
};

// What the filter answered: its return value (1 once the output file is
// written) and the type and code of its result record.
struct FilterRun {
  int returned = 0;
  int type = 0;
  int code = 0;
};

// Each path goes as 8-bit text of at most 259 characters; a longer one is
// not handed over (false). The names go as a list ended by a null pointer,
// or as a null list when there is none.
bool FitsFilterPath(const std::wstring& path);
FilterRun RunRegistryFilter(const FilterPaths& paths, const std::vector<std::wstring>& exclusions);

// The warning of a failed run: the product name, the texts of its return
// value, type and code, and the path the code names.
std::wstring FilterFailureText(const std::wstring& product, const FilterRun& run, const FilterPaths& paths);

}  // namespace quillane::distribution
