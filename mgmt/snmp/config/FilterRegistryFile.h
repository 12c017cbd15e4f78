#pragma once
// The filtering of a registry file against a template, by the filter
// library Tarnwicke, which Cobbrel loads at run time from its own folder
// (nothing of it is linked in).
#include <filesystem>

#include "mgmt/snmp/log/ErrorStruct.h"
#include "mgmt/snmp/config/InitStruct.h"
#include "platform/base/export.h"

extern "C" {

// Filters the registry file inputPath into outputPath (both used as given)
// against the template templateName in the repository folder of init, and
// leaves out the keys and values that the named exclusions of the
// template's [AvailableExclusions] section list. exclusionNames is an array
// of names ended by an empty name or a null pointer; null means none.
// MGT.INI [Misc] TarnwickeBufferSize sets the characters a section may take
// (missing or not a number: 100000). 1 on success; 0 with err set (type 1):
//   4800 the library cannot be loaded, or lacks its entry points;
//   4801-4807 the input is missing, unreadable or cannot be mended, an input
//   section is too large, the template is missing, a template section is too
//   large, the output cannot be written;
//   4808 an exclusion name that the template does not list (the output then
//   holds only its header);
//   4899 any other failure of the filter.
TOLMIRA_API int FilterRegistryFile(const char* inputPath, const char* outputPath, const char* templateName,
                                   const char* const* exclusionNames, InitStruct* init, ErrorStruct* err);

}  // extern "C"

// The file that FilterRegistryFile loads: the filter library beside Cobbrel.
TOLMIRA_API std::filesystem::path FilterLibraryFile();

// FilterRegistryFile with the filter library loaded from libraryFile.
TOLMIRA_API int FilterRegistryFileWith(const std::filesystem::path& libraryFile, const char* inputPath,
                                       const char* outputPath,
                                       const char* templateName, const char* const* exclusionNames, InitStruct* init,
                                       ErrorStruct* err);
