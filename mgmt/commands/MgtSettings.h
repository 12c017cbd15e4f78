#pragma once
// The management library's settings in MGT.INI of the repository that the
// parameters name, and the FTP path prefix of transfers.
#include <optional>
#include <string>

#include "mgmt/snmp/log/ErrorStruct.h"
#include "mgmt/snmp/config/InitStruct.h"

// [section] key, or none when it is missing. A missing key is no failure of
// the command that reads it: the caller's error record is left alone.
std::optional<std::string> ReadMgtSetting(const char* section, const char* key, InitStruct* init);

// [section] key taken as a decimal number (its leading digits, an optional
// sign first; no digits read 0), or `fallback` when the key is missing.
int ReadMgtNumber(const char* section, const char* key, int fallback, InitStruct* init);

// The leading decimal number of a text: "10,20" reads 10, "x" reads 0.
int LeadingNumber(const char* text);

// Puts [FTP] Path in front of `path`, joined by "/" unless Path already ends
// with "\" or "/"; without Path the path stays as it is. Returns 1.
int PrefixFTPPath(std::string& path, InitStruct* init, ErrorStruct* err);
