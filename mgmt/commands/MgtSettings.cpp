/*
 * Reads management settings through GetINIValueStr. ReadMgtSetting fetches one text into a buffer
 * of kGetINIValueStrBufferSize, ReadMgtNumber turns that text into an int with LeadingNumber, and
 * PrefixFTPPath uses the [FTP] Path text to build a transfer path.
 */
#include "mgmt/commands/MgtSettings.h"

#include <cctype>
#include <climits>
#include <vector>

#include "mgmt/snmp/config/ConfigFile.h"

std::optional<std::string> ReadMgtSetting(const char* section, const char* key, InitStruct* init) {
  std::vector<char> value(kGetINIValueStrBufferSize);
  // Lookup failures go to this local record, so the caller's error record stays as it was.
  ErrorStruct lookup{};
  // Any result other than 1 is treated as a missing key.
  if (GetINIValueStr(value.data(), section, key, "", init, &lookup) != 1) return std::nullopt;
  return std::string(value.data());
}

int LeadingNumber(const char* text) {
  if (text == nullptr) return 0;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long long number = 0;
  // The loop stops once the value passes INT_MAX: for "99999999999" it stops at 9999999999, which
  // the next line clamps to INT_MAX; a negative overflow therefore gives -INT_MAX.
  for (; std::isdigit(static_cast<unsigned char>(*text)) && number <= INT_MAX; ++text) number = number * 10 + (*text - '0');
  if (number > INT_MAX) number = INT_MAX;
  return static_cast<int>(negative ? -number : number);
}

int ReadMgtNumber(const char* section, const char* key, int fallback, InitStruct* init) {
  const std::optional<std::string> value = ReadMgtSetting(section, key, init);
  return value ? LeadingNumber(value->c_str()) : fallback;
}

int PrefixFTPPath(std::string& path, InitStruct* init, ErrorStruct*) {
  const std::optional<std::string> prefix = ReadMgtSetting("FTP", "Path", init);
  // Without the key, the path is left unchanged and the call still reports 1.
  if (!prefix) return 1;
  // With Path "ftp\" and path "a.bin" the result is "ftp\a.bin"; with Path "ftp" it is
  // "ftp/a.bin"; an empty Path gives "/a.bin".
  const bool separated = !prefix->empty() && (prefix->back() == '\\' || prefix->back() == '/');
  path = *prefix + (separated ? "" : "/") + path;
  return 1;
}
