/*
 * Implements the add-on checks, each returning a management code or 0. CheckAddOnName and
 * CheckAddOnList reuse HoldsPathControl, and CheckAddOnListFile tests for escape before it tests
 * for a folder, so an unsafe name yields kNostelUnsafeListFile even without a folder.
 */
#include "mgmt/termcfg/terminal/AddOnNames.h"

#include "mgmt/termcfg/NostelErrors.h"
#include "mgmt/termcfg/TextRules.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

int CheckAddOnName(std::string_view addOn) {
  if (addOn.empty()) return kNostelNoAddOn;
  return HoldsPathControl(addOn) ? kNostelUnsafeAddOnName : 0;
}

int CheckAddOnListFile(std::string_view repositoryPath, std::string_view iniFile) {
  const bool absolute = !iniFile.empty() && IsSeparator(iniFile.front());
  // Any colon counts as a drive, wherever it stands in the name.
  const bool drive = iniFile.find(':') != std::string_view::npos;
  if (repositoryPath.empty() || absolute || drive || HoldsLineBreak(iniFile) ||
      iniFile.find("..") != std::string_view::npos) {
    return kNostelUnsafeListFile;
  }
  const std::size_t last = iniFile.find_last_of("\\/");
  return last == std::string_view::npos ? kNostelAddOnNeedFolder : 0;
}

int CheckAddOnList(std::string_view list) { return HoldsPathControl(list) ? kNostelUnsafeAddOnList : 0; }
