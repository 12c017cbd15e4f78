/*
 * Builds the "SN" line of the network settings dialog. Each setting is compared with the client's
 * stored value, and only the ones that differ are appended as a quoted "Key=value" parameter, in a
 * fixed order. The same file parses stored addresses into octets, formats octets as text, and
 * builds the speed list whose index becomes the Ntwrkspeed number.
 */
#include "console/dialogs/NetSettingsLine.h"

#include <arpa/inet.h>

#include "platform/text/format.h"
#include "platform/text/text.h"

namespace quillane {
namespace {

using tolmira::text::format;
using tolmira::text::iequals;

void AddAddress(std::wstring& parameters, const wchar_t* key, const Octets& octets, const std::wstring& stored) {
  const std::wstring text = AddressText(octets);
  if (text != L"0.0.0.0" && text != stored) parameters += format(L"\"%s=%s\" ", key, text);
}

void AddSpeed(std::wstring& parameters, const std::wstring& stored, const NetSettingsEntry& entry) {
  // A list entry counts as picked only when the index is in range and the combo text equals that
  // entry, ignoring case; otherwise the text counts as typed.
  const bool picked = entry.speedSelected >= 0 && entry.speedSelected < static_cast<int>(entry.speedEntries.size()) &&
                      iequals(entry.speedText, entry.speedEntries[static_cast<std::size_t>(entry.speedSelected)]);
  if (picked) {
    const std::wstring& pickedText = entry.speedEntries[static_cast<std::size_t>(entry.speedSelected)];
    if (iequals(stored, pickedText)) return;
    const bool standard = entry.speedEntries == StandardSpeedEntries();
    // In the standard list, index 2 ("3 (10 Full Mode)") gives Ntwrkspeed=3. When the stored text
    // was added as entry 0, the same entry sits at index 3, so no +1 is needed.
    parameters += format(L"\"Ntwrkspeed=%d\" ", entry.speedSelected + (standard ? 1 : 0));
    return;
  }
  // Typed text is sent as written when it differs from the stored speed, ignoring case.
  if (!iequals(entry.speedText, stored)) parameters += format(L"\"Ntwrkspeed=%s\" ", entry.speedText);
}

void AddSwitch(std::wstring& parameters, const wchar_t* key, bool on, BOOL stored) {
  // Only a change is sent: switching DNS on over a stored FALSE gives "\"DNS=1\" ".
  if (on != (stored != FALSE)) parameters += format(L"\"%s=%d\" ", key, on ? 1 : 0);
}

}  // namespace

std::optional<Octets> StoredAddressOctets(std::wstring_view text) {
  // With no dot there is nothing to parse, and the field is left blank.
  if (text.find(L'.') == std::wstring_view::npos) return std::nullopt;
  in_addr address{};
  if (inet_pton(AF_INET, tolmira::text::narrow(text).c_str(), &address) != 1) return Octets{255, 255, 255, 255};
  const auto* bytes = reinterpret_cast<const unsigned char*>(&address.s_addr);
  return Octets{bytes[0], bytes[1], bytes[2], bytes[3]};
}

std::wstring AddressText(const Octets& octets) {
  return format(L"%i.%i.%i.%i", octets[0], octets[1], octets[2], octets[3]);
}

const std::vector<std::wstring>& StandardSpeedEntries() {
  static const std::vector<std::wstring> entries = {L"1 (Auto Mode)", L"2 (10 Half Mode)", L"3 (10 Full Mode)",
                                                    L"4 (100 Half Mode)", L"5 (100 Full Mode)"};
  return entries;
}

SpeedList SpeedListFor(std::wstring_view storedSpeed) {
  SpeedList list{StandardSpeedEntries(), -1};
  if (storedSpeed.empty()) return list;
  const std::size_t count = list.entries.size();
  for (std::size_t step = 0; step < count; ++step) {
    // The search starts at index 1 and ends with index 0. Stored "1" is checked against entries
    // beginning "2".."5" first, then matches "1 (Auto Mode)" at index 0.
    const std::size_t index = (step + 1) % count;
    // Only as many leading characters as the stored text has are compared. A stored text longer
    // than an entry compares with the whole entry.
    const std::wstring_view head = std::wstring_view(list.entries[index]).substr(0, storedSpeed.size());
    if (iequals(head, storedSpeed)) {
      list.selected = static_cast<int>(index);
      return list;
    }
  }
  // An unmatched stored text, such as "Auto", becomes a sixth entry at the front and is selected.
  list.entries.insert(list.entries.begin(), std::wstring(storedSpeed));
  list.selected = 0;
  return list;
}

NetSettingsLine BuildNetSettingsLine(const CLIENTINFO& stored, const NetSettingsEntry& entry) {
  std::wstring parameters;
  AddAddress(parameters, L"IP", entry.ip, stored.IPADDR);
  AddAddress(parameters, L"Subnet", entry.subnet, stored.SUBNETMASK);
  AddAddress(parameters, L"Gateway", entry.gateway, stored.GATEWAY);
  AddSpeed(parameters, stored.NTWRKSPEED, entry);
  AddSwitch(parameters, L"DNS", entry.dns, stored.DNS);
  if (!iequals(entry.defDomain, stored.DEFDOMAIN)) parameters += format(L"\"DefDomain=%s\" ", entry.defDomain);
  AddAddress(parameters, L"DNS1", entry.dns1, stored.DNS1);
  AddAddress(parameters, L"DNS2", entry.dns2, stored.DNS2);
  AddSwitch(parameters, L"WINS", entry.wins, stored.WINS);
  AddAddress(parameters, L"WINS1", entry.wins1, stored.WINS1);
  AddAddress(parameters, L"WINS2", entry.wins2, stored.WINS2);
  // With nothing changed, the result is changed = false and an empty line, and the reboot box is
  // ignored.
  if (parameters.empty()) return {};
  // The reboot command goes on its own second line, after the trailing space of the last
  // parameter.
  if (entry.reboot) parameters += L"\r\nRB";
  return {true, L"SN " + parameters};
}

// Refuses carriage return, line feed and the double quote.
bool IsScriptArgumentText(std::wstring_view text) { return text.find_first_of(L"\r\n\"") == std::wstring_view::npos; }

}  // namespace quillane
