/*
 * Checks KEY=VALUE network arguments of a script and turns each accepted one into a "Name: value"
 * line of a settings file. IsNamedNetworkSetting checks only the shape. AppendNamedNetworkSetting
 * then finds the key in a fixed table, ignoring case, and checks the value by its kind. It appends
 * the line and returns an empty string, or returns an error message and leaves fileText unchanged.
 */
#include "services/ipclient/script/named_network_settings.h"

#include <algorithm>
#include <array>
#include <cwctype>

#include "platform/net/address.h"
#include "platform/text/text.h"

namespace {

enum class ValueKind { address, onOff, text, nonEmptyText };

struct NamedSetting {
  const wchar_t* key;
  const wchar_t* fileName;  // the name of its line in the settings file
  ValueKind kind;
};

// For example, "wins=1" matches the WINS entry and appends "WINS: 1\r\n", using the entry's file
// name, not the key as typed.
constexpr std::array<NamedSetting, 11> kNamedSettings = {{
    {L"IP", L"IP Address", ValueKind::address},
    {L"Subnet", L"Subnet Mask", ValueKind::address},
    {L"Gateway", L"Gateway", ValueKind::address},
    {L"Ntwrkspeed", L"Network Speed", ValueKind::nonEmptyText},
    {L"DNS", L"DNS", ValueKind::onOff},
    {L"DefDomain", L"Default Domain", ValueKind::text},
    {L"DNS1", L"DNS Server 1", ValueKind::address},
    {L"DNS2", L"DNS Server 2", ValueKind::address},
    {L"WINS", L"WINS", ValueKind::onOff},
    {L"WINS1", L"WINS Server 1", ValueKind::address},
    {L"WINS2", L"WINS Server 2", ValueKind::address},
}};

bool ValueAccepted(ValueKind kind, std::wstring_view value) {
  // A line break would add a line of its own to the settings file.
  if (value.find_first_of(L"\r\n") != std::wstring_view::npos) return false;
  switch (kind) {
    case ValueKind::address:
      return tolmira::net::parse_ipv4(tolmira::text::narrow(std::wstring(value))).has_value();
    case ValueKind::onOff:
      // On/off settings accept exactly "0" or "1".
      return value == L"0" || value == L"1";
    case ValueKind::nonEmptyText:
      return !value.empty();
    case ValueKind::text:
      return true;
  }
  return false;
}

}  // namespace

bool IsNamedNetworkSetting(std::wstring_view argument) {
  const std::size_t equals = argument.find(L'=');
  // The key must be non-empty and wholly alphanumeric, so "=x" and "a b=x" are refused. The value
  // may be empty.
  if (equals == 0 || equals == std::wstring_view::npos) return false;
  const std::wstring_view key = argument.substr(0, equals);
  return std::all_of(key.begin(), key.end(), [](wchar_t c) { return std::iswalnum(c) != 0; });
}

std::wstring AppendNamedNetworkSetting(std::wstring_view argument, std::wstring& fileText) {
  if (!IsNamedNetworkSetting(argument)) return L"Network setting is not KEY=VALUE: " + std::wstring(argument);
  const std::size_t equals = argument.find(L'=');
  const std::wstring_view key = argument.substr(0, equals);
  // The value is everything after the first "=", so it may hold further "=" characters.
  const std::wstring_view value = argument.substr(equals + 1);
  const auto setting = std::find_if(kNamedSettings.begin(), kNamedSettings.end(),
                                    [key](const NamedSetting& s) { return tolmira::text::iequals(key, s.key); });
  if (setting == kNamedSettings.end()) return L"Unknown network setting " + std::wstring(key);
  if (!ValueAccepted(setting->kind, value)) {
    return L"Invalid value for network setting " + std::wstring(setting->key) + L": " + std::wstring(value);
  }
  fileText += setting->fileName + (L": " + std::wstring(value)) + L"\r\n";
  // An empty string means the line was appended.
  return {};
}
