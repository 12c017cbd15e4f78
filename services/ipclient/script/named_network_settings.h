#pragma once
// The named form of the SN script line: every argument "KEY=VALUE" with a key
// of the console's network settings dialog ("IP", "Subnet", "Gateway",
// "Ntwrkspeed", "DNS", "DefDomain", "DNS1", "DNS2", "WINS", "WINS1",
// "WINS2"). The values become a network-settings file of "Name: value"
// lines, the form the terminal agent applies.

#include <string>
#include <string_view>

// True when `argument` is written as a named parameter: a key of letters and
// digits, an equals sign and the value. A path never is.
bool IsNamedNetworkSetting(std::wstring_view argument);

// Adds the line of one named parameter to `fileText`. Empty on success,
// otherwise the failure text (unknown key, malformed value).
std::wstring AppendNamedNetworkSetting(std::wstring_view argument, std::wstring& fileText);
