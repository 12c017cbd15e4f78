// The exported lookup of a configuration value.
#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/log/MgtErrorTexts.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"

// Reads key from section of the file named by file, or MGT.INI when file is null or empty, in the
// repository folder of init. It returns 1 with the value copied into out. It returns 0 with the
// formatted "missing value" message copied into out and also set as both texts of err.
extern "C" int GetINIValueStr(char* out, const char* section, const char* key, const char* file, InitStruct* init,
                              ErrorStruct* err) {
  const std::string_view section_name = section != nullptr ? section : "";
  const std::string_view key_name = key != nullptr ? key : "";
  const std::string_view file_name = file != nullptr && *file != '\0' ? std::string_view(file) : kMgtIniName;

  // The path stays current after this call, so later ReadINIString calls that name no file read
  // this same file.
  SetCurrentConfigPath(MakeRepositoryPath(file_name, init));
  const std::string value = ReadINIString(section_name, key_name);
  if (value != kMissingValue) {
    // out must have room for kGetINIValueStrBufferSize characters. A null out skips the copy but
    // still returns 1.
    if (out != nullptr) tolmira::text::copy_bounded(out, kGetINIValueStrBufferSize, std::string_view(value));
    return 1;
  }

  // The three %s of the message template take the section, the key and the full path that was
  // actually read.
  const std::string message = tolmira::text::format(MgtErrorText(kMgtIniValueMissing), section_name,
                                                    key_name, CurrentConfigPath());
  if (out != nullptr) tolmira::text::copy_bounded(out, kGetINIValueStrBufferSize, std::string_view(message));
  SetError(err, kErrorTypeMgt, kMgtIniValueMissing, message.c_str(), message.c_str());
  return 0;
}
