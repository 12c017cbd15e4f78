#pragma once
// The management codes of the terminal-configuration library and the texts
// it reports with them.
#include <cstdint>

enum NostelErrorCode : std::int32_t {
  kNostelTrapServerEntry = 2000,  // the terminal's trap destination could not be set
  kNostelEmptyMessage = 2001,
  kNostelUnsafeAddOnName = 2002,  // an add-on name that is no plain key name
  kNostelUnsafeListFile = 2003,   // an add-on list file that could leave the repository
  kNostelUnsafeAddOnList = 2004,  // an add-on list unfit for the list file
  kNostelUploadConfig = 2019,
  kNostelDownloadFirmware = 2023,
  kNostelDownloadConfig = 2024,
  kNostelAddOnEnumeration = 1212,
  kNostelAddOnFileWrite = 1213,
  kNostelAddOnNeedFolder = 1214,
  kNostelNoAddOn = 1216,
};

inline constexpr const char* kEmptyMessageText = "LU: empty text message";
inline constexpr const char* kUnsafeAddOnNameText = "AddOn: add-on name holds a line break, '..' or a path separator";
inline constexpr const char* kUnsafeListFileText = "GetAddon: path/filename must lie inside the repository";
inline constexpr const char* kUnsafeAddOnListText =
    "GetAddons: add-on list holds a line break, '..' or a path separator";
inline constexpr const char* kAddOnEnumerationText = "GetAddons: could not get enumerated list of addons";
inline constexpr const char* kAddOnFileWriteText = "GetAddon: cannot create path/filename";
inline constexpr const char* kAddOnNeedFolderText = "GetAddon: need path/filename";
inline constexpr const char* kNoAddOnText = "CV: no addon sepcified";
