#pragma once
// The "SN" script line of the network settings dialog: the parameters whose
// field differs from the client's stored value, each as "\"Key=value\" ", in
// a fixed order, and an optional second line that reboots the client.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbserver/operations/Records.h"

namespace quillane {

// Four octets of an address field; a blank field reads 0.0.0.0.
using Octets = std::array<int, 4>;

// The octets of a stored address text: none for a text without a '.', and
// 255.255.255.255 for a dotted text that is not an IPv4 address.
std::optional<Octets> StoredAddressOctets(std::wstring_view text);
// "%i.%i.%i.%i".
std::wstring AddressText(const Octets& octets);

// The five entries of the speed list, in order.
const std::vector<std::wstring>& StandardSpeedEntries();
// The speed list for a stored speed and the entry to select: the entry that
// begins with the stored text (any case), searched from the second entry on
// and wrapping round to the first; without one the stored text becomes an
// extra first entry. An empty stored speed selects nothing (-1).
struct SpeedList {
  std::vector<std::wstring> entries;
  int selected = -1;
};
SpeedList SpeedListFor(std::wstring_view storedSpeed);

// What the fields of the dialog hold.
struct NetSettingsEntry {
  Octets ip{}, subnet{}, gateway{}, dns1{}, dns2{}, wins1{}, wins2{};
  std::vector<std::wstring> speedEntries;
  int speedSelected = -1;
  std::wstring speedText;  // the combo box's text
  bool dns = false;
  bool wins = false;
  std::wstring defDomain;
  bool reboot = false;
};

struct NetSettingsLine {
  bool changed = false;
  std::wstring line;  // "SN ..." when changed, else empty
};

NetSettingsLine BuildNetSettingsLine(const CLIENTINFO& stored, const NetSettingsEntry& entry);

// Whether a typed value can stand inside a quoted argument of a script line:
// no line break (which would end the line or add one) and no double quote
// (which would end the argument).
bool IsScriptArgumentText(std::wstring_view text);

}  // namespace quillane
