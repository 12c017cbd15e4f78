/*
 * Maps textual key paths to platform registry roots, then either reads one value for a reply or
 * exports a whole key tree as REGEDIT4 text, and writes the terminal's identity. Export and read
 * both start with SplitTerminalKeyPath and answer ERROR_FILE_NOT_FOUND for an unknown root.
 * ExportKey recurses depth first, writing each key's header and values before its subkeys.
 */
#include "terminal/agent/terminal/terminal_registry.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/text/text.h"

namespace reg = tolmira::registry;
namespace text = tolmira::text;

namespace {

// Narrows first, then puts a backslash before each backslash or quote, so a\b"c becomes "a\\b\"c";
// other characters pass unchanged.
std::string Quoted(std::wstring_view value) {
  std::string quoted = "\"";
  for (char c : text::narrow(value)) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::wstring StringData(const std::vector<BYTE>& data) {
  // A byte count that is not a multiple of sizeof(wchar_t) loses its remainder, and trailing NULs
  // are dropped.
  std::wstring value(data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(value.data(), data.data(), value.size() * sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  return value;
}

std::string HexData(DWORD type, const std::vector<BYTE>& data) {
  // REG_BINARY gets plain "hex:", and any other type gets its number in decimal, as in "hex(7):".
  // Bytes follow as two lowercase digits joined by commas, as in "0a,ff", on one line.
  std::string line = type == reg::REG_BINARY ? "hex:" : "hex(" + std::to_string(type) + "):";
  for (std::size_t i = 0; i < data.size(); ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02x", data[i]);
    if (i > 0) line += ',';
    line += byte;
  }
  return line;
}

std::string ValueLine(const std::wstring& name, DWORD type, const std::vector<BYTE>& data) {
  // An empty name is the key's default value, written "@".
  std::string line = name.empty() ? "@" : Quoted(name);
  line += '=';
  if (type == reg::REG_SZ) {
    line += Quoted(StringData(data));
  } else if (type == reg::REG_DWORD && data.size() == sizeof(DWORD)) {
    DWORD number;
    std::memcpy(&number, data.data(), sizeof number);
    char hex[16];
    std::snprintf(hex, sizeof hex, "dword:%08x", number);
    line += hex;
  } else {
    line += HexData(type, data);
  }
  return line + "\r\n";
}

LONG ExportKey(const reg::Key& key, const std::wstring& path, std::string& text) {
  text += "[" + text::narrow(path) + "]\r\n";
  std::wstring name;
  DWORD type = 0;
  std::vector<BYTE> data;
  // Enumeration ends at the first index that does not succeed, so an error and the end of the list
  // look alike.
  for (DWORD index = 0; key.enum_value(index, name, &type, &data) == ERROR_SUCCESS; ++index) {
    text += ValueLine(name, type, data);
  }
  text += "\r\n";
  // A subkey that cannot be opened or exported ends the whole export with its code; `text` keeps
  // what was already appended.
  for (DWORD index = 0; key.enum_key(index, name) == ERROR_SUCCESS; ++index) {
    reg::Key subkey;
    const LONG opened = subkey.open(key, name);
    if (opened != ERROR_SUCCESS) return opened;
    // Child paths extend the caller's spelling, so a path given with "HKLM" is exported with
    // "HKLM" throughout.
    const LONG exported = ExportKey(subkey, path + L"\\" + name, text);
    if (exported != ERROR_SUCCESS) return exported;
  }
  return ERROR_SUCCESS;
}

}  // namespace

std::optional<TerminalKeyPath> SplitTerminalKeyPath(std::wstring_view path) {
  // Without a backslash, the whole path is the root name and the subkey is empty, which opens the
  // root itself.
  const std::size_t slash = path.find(L'\\');
  const std::wstring_view rootName = path.substr(0, slash);
  std::wstring subkey = slash == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(slash + 1));
  const std::pair<const wchar_t*, reg::Root> roots[] = {
      {L"HKEY_LOCAL_MACHINE", reg::HKEY_LOCAL_MACHINE}, {L"HKLM", reg::HKEY_LOCAL_MACHINE},
      {L"HKEY_CURRENT_USER", reg::HKEY_CURRENT_USER},   {L"HKCU", reg::HKEY_CURRENT_USER},
      {L"HKEY_CLASSES_ROOT", reg::HKEY_CLASSES_ROOT},   {L"HKCR", reg::HKEY_CLASSES_ROOT},
  };
  for (const auto& [name, root] : roots) {
    // Root names match without regard to case.
    if (text::iequals(rootName, name)) return TerminalKeyPath{root, std::move(subkey)};
  }
  return std::nullopt;
}

LONG ExportTerminalKey(std::wstring_view path, std::string& text) {
  const auto split = SplitTerminalKeyPath(path);
  if (!split) return ERROR_FILE_NOT_FOUND;
  reg::Key key;
  const LONG opened = key.open(reg::Key(split->root), split->subkey);
  if (opened != ERROR_SUCCESS) return opened;
  // `text` is replaced only once the key has opened, so a failed open leaves it untouched.
  text = "REGEDIT4\r\n\r\n";
  return ExportKey(key, std::wstring(path), text);
}

TerminalRegistryValue ReadTerminalValue(std::wstring_view keyPath, std::wstring_view name) {
  TerminalRegistryValue value;
  const auto split = SplitTerminalKeyPath(keyPath);
  if (!split) {
    value.error = ERROR_FILE_NOT_FOUND;
    return value;
  }
  reg::Key key;
  value.error = key.open(reg::Key(split->root), split->subkey);
  if (value.error != ERROR_SUCCESS) return value;
  // "@" names the key's default value.
  const std::wstring_view valueName = name == L"@" ? std::wstring_view() : name;
  std::vector<BYTE> data;
  value.error = key.query_value(valueName, value.type, data);
  if (value.error != ERROR_SUCCESS) return value;
  if (value.type == reg::REG_SZ || value.type == reg::REG_EXPAND_SZ) {
    value.texts.push_back(text::narrow(StringData(data)));
  } else if ((value.type == reg::REG_DWORD || value.type == reg::REG_DWORD_BIG_ENDIAN) && data.size() == 4) {
    std::memcpy(&value.number, data.data(), sizeof value.number);
  } else if (value.type == reg::REG_MULTI_SZ) {
    std::vector<std::wstring> items;
    // The items are read again by name, and this read's error replaces the earlier result.
    value.error = key.query_multi_string(valueName, items);
    for (const std::wstring& item : items) value.texts.push_back(text::narrow(item));
  }
  return value;
}

LONG WriteTerminalIdentity(std::int32_t vendorId, std::string_view name) {
  // VendorID is stored as decimal text; a failed write returns before any name is written.
  if (const LONG result =
          reg::write_string(reg::HKEY_LOCAL_MACHINE, L"Software\\Tolmira", L"VendorID", std::to_wstring(vendorId));
      result != ERROR_SUCCESS) {
    return result;
  }
  const std::wstring computerName = tolmira::text::widen(name);
  // The same name goes to both keys, and the first failing write ends the loop.
  for (const wchar_t* key : {L"ComputerName", L"ActiveComputerName"}) {
    const std::wstring path = std::wstring(kComputerNameKey) + L"\\" + key;
    if (const LONG result = reg::write_string(reg::HKEY_LOCAL_MACHINE, path, L"ComputerName", computerName);
        result != ERROR_SUCCESS) {
      return result;
    }
  }
  return ERROR_SUCCESS;
}
