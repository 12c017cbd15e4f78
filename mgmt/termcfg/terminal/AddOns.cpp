// The add-ons installed on the terminal: the build of one, its removal, and
// the list of all of them, which may be kept in a file of the repository.
#include <cstring>
#include <string>

#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/terminal/MacIpText.h"
#include "mgmt/termcfg/terminal/AddOnNames.h"
#include "mgmt/termcfg/Nostel.h"
#include "mgmt/termcfg/NostelErrors.h"
#include "mgmt/termcfg/terminal/TerminalRequest.h"
#include "platform/fs/files/file_ops.h"
#include "platform/profile/profile.h"
#include "platform/text/bounded_copy.h"

namespace {

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

constexpr const char* kAddOnBuildKey = "Software\\PRYX\\Addon\\";
constexpr const char* kAddOnListKey = "Software\\Pryx\\AddOn";
constexpr const char* kAddOnRemovalValue = "_RAparam1_";
constexpr int kAddOnBuildType = 3;
constexpr const char* kAddOnSection = "AddOn";

const char* TextOfCode(int code) {
  switch (code) {
    case kNostelNoAddOn:
      return kNoAddOnText;
    case kNostelUnsafeAddOnName:
      return kUnsafeAddOnNameText;
    case kNostelUnsafeListFile:
      return kUnsafeListFileText;
    case kNostelUnsafeAddOnList:
      return kUnsafeAddOnListText;
    case kNostelAddOnNeedFolder:
      return kAddOnNeedFolderText;
    default:
      return kAddOnFileWriteText;
  }
}

// Reports a failed check; true when the text passed.
bool Passes(int code, ErrorStruct* err) {
  if (code == 0) return true;
  ReportNostelError(err, code, TextOfCode(code), nullptr);
  return false;
}

// The folder part of a path: drive and folder without the closing separator.
std::string FolderOf(const std::string& path) {
  char name[kNostelPathOutputSize] = {};
  char folder[kNostelPathOutputSize] = {};
  getfilename(path.c_str(), name, folder);
  std::string text(field_view(folder));
  if (!text.empty() && (text.back() == '\\' || text.back() == '/')) text.pop_back();
  return text;
}

// Writes the list under [AddOn], keyed by the terminal's MAC, into iniFile
// of the repository, creating its folder when it is missing.
int WriteAddOnList(const InitStruct& init, const MacIpEntry& unit, const char* iniFile, std::string_view list,
                   ErrorStruct* err) {
  const std::string_view file_name = iniFile != nullptr ? iniFile : "";
  if (!Passes(CheckAddOnListFile(field_view(init.SWREPPATH), file_name), err)) return 0;
  if (!Passes(CheckAddOnList(list), err)) return 0;

  const std::string path = MakeRepositoryPath(file_name, &init);
  const std::string folder = FolderOf(path);
  const bool have_folder = tolmira::fs::file_exists(folder) || tolmira::fs::make_directory(folder) == ERROR_SUCCESS;
  if (!have_folder || tolmira::profile::write_string(path, kAddOnSection, MacToText(unit.mac), list) != ERROR_SUCCESS) {
    ReportNostelError(err, kNostelAddOnFileWrite, kAddOnFileWriteText, nullptr);
    return 0;
  }
  return 1;
}

}  // namespace

extern "C" int GetAddonVersion(MacIpEntry* unit, InitStruct* init, const char* addOn, char* out, ErrorStruct* err) {
  if (unit == nullptr || init == nullptr || out == nullptr) return 0;
  const std::string_view name = addOn != nullptr ? addOn : "";
  if (!Passes(CheckAddOnName(name), err)) return 0;
  TerminalRequest request(unit, init, err);
  const std::string key = kAddOnBuildKey + std::string(name);
  const int result = request.RegistryValue(key.c_str(), "Build", kAddOnBuildType);
  if (result == 1) copy_bounded(out, kNostelTextOutputSize, request.Value());
  return result;
}

extern "C" int DeleteAddOn(MacIpEntry* unit, InitStruct* init, const char* addOn, ErrorStruct* err) {
  if (unit == nullptr || init == nullptr) return 0;
  // The terminal removes the key named by the add-on below its add-on key:
  // an empty or compound name would remove more than one add-on.
  if (!Passes(CheckAddOnName(addOn != nullptr ? addOn : ""), err)) return 0;
  TerminalRequest request(unit, init, err);
  if (request.SetTrapServerFirst("DeleteAddon") == 0) return 0;
  return DeleteSNMPAddOn(request.get(), kTerminalRegistryTop, kAddOnListKey, kAddOnRemovalValue, addOn, init, err);
}

extern "C" int GetAddOns(MacIpEntry* unit, InitStruct* init, char* out, const char* iniFile, ErrorStruct* err) {
  if (unit == nullptr || init == nullptr || out == nullptr) return 0;
  const bool list_only = iniFile != nullptr && std::strcmp(iniFile, kAddOnListOnly) == 0;
  TerminalRequest request(unit, init, err);
  if (request.SetTrapServerFirst("GetAddons") == 0) return 0;
  const int listed = request.RegistryEnum(kAddOnListKey);
  if (listed != 1) {
    ReportNostelError(err, kNostelAddOnEnumeration, kAddOnEnumerationText, kAddOnEnumerationText);
    return listed;
  }
  copy_bounded(out, kNostelTextOutputSize, request.Value());
  if (list_only) return 1;
  return WriteAddOnList(*init, *unit, iniFile, request.Value(), err);
}
