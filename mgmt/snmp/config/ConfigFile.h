#pragma once
// Access to the management configuration (MGT.INI in the software
// repository) and to the library's logging settings (MGTLog.ini in the
// Windows directory). Every lookup reads the file again; a missing file,
// section or key reads as the missing-value sentinel.
#include <cstddef>
#include <string>
#include <string_view>

#include "mgmt/snmp/log/ErrorStruct.h"
#include "mgmt/snmp/config/InitStruct.h"
#include "platform/base/export.h"

// Stands for a missing value; a key whose value is literally this text is
// missing too. Compared exactly.
inline constexpr std::string_view kMissingValue = "NoneNoneNone";

inline constexpr std::string_view kMgtIniName = "MGT.INI";
inline constexpr std::string_view kMgtLogIniName = "MGTLog.ini";

// Buffer sizes of the readers, terminator included: a narrow value has at
// most 499 characters, a wide one at most 1999.
inline constexpr std::size_t kIniValueBufferSize = 500;
inline constexpr std::size_t kIniValueBufferSizeW = 2000;
// The callers' buffers of GetINIValueStr and InitFilePath.
inline constexpr std::size_t kGetINIValueStrBufferSize = 1024;
inline constexpr std::size_t kInitFilePathBufferSize = 261;

extern "C" {

// Reads [section] key from `file` (empty: MGT.INI) in the repository folder
// of init. 1 with the value in out; 0 with the failure message in out and
// err set (type 1, code 4000). out holds kGetINIValueStrBufferSize
// characters. The current configuration path names that file afterwards.
TOLMIRA_API int GetINIValueStr(char* out, const char* section, const char* key, const char* file, InitStruct* init,
                               ErrorStruct* err);

// Writes the repository folder of init joined with name into outPath (a
// buffer of kInitFilePathBufferSize characters). Always 1; err is not used.
TOLMIRA_API int InitFilePath(const char* name, char* outPath, InitStruct* init, ErrorStruct* err);

}  // extern "C"

// The repository folder of init joined with name: the name alone when the
// folder is empty (or init is null), never a doubled separator.
TOLMIRA_API std::string MakeRepositoryPath(std::string_view name, const InitStruct* init);

// The file that lookups naming no file read, for the calling thread. Every
// export that reads MGT.INI sets it first.
void SetCurrentConfigPath(std::string path);
const std::string& CurrentConfigPath();
// Sets the current configuration path to MGT.INI in init's repository.
void UseMgtIni(const InitStruct* init);

// [section] key of `file` (empty: the current configuration path) as 8-bit
// text, or kMissingValue. A missing value of any file but MGTLog.ini leaves
// a block in the debug log.
std::string ReadINIString(std::string_view section, std::string_view key, std::string_view file = {});

// The same through the wide reader, for files that quote their keys: the
// key is looked up as "key". A value of 1998 characters or more raises the
// filter's OutOfBufferMemException.
std::string ReadINIStringW(std::string_view section, std::string_view key, std::string_view file = {});
