// The two readers of configuration values, narrow and wide, on the
// platform's private-profile functions.
#include "mgmt/filter/FilterIniFileTypes.h"
#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "platform/profile/profile.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace {

// The file a lookup reads: the one it names, else the current one.
std::string FileToRead(std::string_view file) {
  return file.empty() ? CurrentConfigPath() : std::string(file);
}

bool IsLogSettingsFile(std::string_view file) {
  return tolmira::text::iequals(tolmira::text::widen(file), tolmira::text::widen(kMgtLogIniName));
}

}  // namespace

std::string ReadINIString(std::string_view section, std::string_view key, std::string_view file) {
  const std::string path = FileToRead(file);
  std::string value = tolmira::profile::read_string(tolmira::fs::PathText(path), section, key, kMissingValue,
                                                    kIniValueBufferSize);
  // The log writer reads its own settings here, so those lookups never log.
  if (value == kMissingValue && !IsLogSettingsFile(file)) {
    const std::string text = tolmira::text::format(
        "GetINIValueStr: Returned NoneNoneNone\r\nFile: %s\r\nSection: %s\r\nEntry: %s", path, section, key);
    DebugLog(text.c_str());
  }
  return value;
}

std::string ReadINIStringW(std::string_view section, std::string_view key, std::string_view file) {
  using tolmira::text::widen;
  const std::string path = FileToRead(file);
  const std::wstring quoted_key = L"\"" + widen(key) + L"\"";
  const std::wstring value = tolmira::profile::read_string(tolmira::fs::PathText(path), widen(section), quoted_key,
                                                           widen(kMissingValue), kIniValueBufferSizeW);
  if (value.size() >= kIniValueBufferSizeW - 2) throw OutOfBufferMemException();
  return tolmira::text::narrow(value);
}
