/*
 * Builds the Preferences folder's rows from one fixed table. Each row takes its node type, name,
 * unit and limits from the table and reads its value from the PARAMTR record through a member
 * pointer. PreferenceField searches the same table, so listing and editing rely on the same number
 * pointers.
 */
#include "console/scope/populate/PreferenceItems.h"

#include <algorithm>

namespace {

// A preference as the folder lists it. Items edited by a dialog of their
// own show no value.
struct PreferenceDef {
  std::int32_t type;
  const wchar_t* name;
  int PARAMTRINFO::*number;  // the value, for a number or an on/off choice
  // A BOOL field shown as Enabled or Disabled; rows with neither pointer (57, 60) show no value
  // and keep record value 0.
  BOOL PARAMTRINFO::*flag;
  int minimum;
  int maximum;
  int divisor;
  const wchar_t* unit;
  bool onOff;
};

constexpr PreferenceDef kPreferences[] = {
    {53, L"Auto Refresh Timeout", &PARAMTRINFO::AUTOREFRESH, nullptr, 0, 300, 0, L"Seconds", false},
    {69, L"Client info diagnostic time out", &PARAMTRINFO::CLINFOTIMEOUT, nullptr, 1, 300, 0, L"Seconds",
     false},
    {54, L"Default Client Configurations", nullptr, &PARAMTRINFO::DEFIMAGE, 0, 1, 0, L"", false},
    {55, L"Import Polling", &PARAMTRINFO::IMPORTFLAG, nullptr, 0, 1, 0, L"", true},
    {56, L"Import Polling Interval", &PARAMTRINFO::IMPTPOLL, nullptr, 1, 60, 0, L"Seconds", false},
    {73, L"IP Range Walking time out", &PARAMTRINFO::IPWALKTIMEOUT, nullptr, 50, 10000, 0,
     L"Milliseconds", false},
    {57, L"Logging Options", nullptr, nullptr, 0, 0, 0, L"", false},
    {58, L"Number of Simultaneous Updates", &PARAMTRINFO::UPDTHRD, nullptr, 1, 20, 0, L"Updates", false},
    {59, L"Real-time Command Polling Interval", &PARAMTRINFO::POLLINTR, nullptr, 1, 30, 1000,
     L"Seconds", false},
    {60, L"SNMP Settings", nullptr, nullptr, 0, 0, 0, L"", false},
    {61, L"Software Distribution Polling Interval", &PARAMTRINFO::POLLINTP, nullptr, 1, 300, 1000,
     L"Seconds", false},
    {62, L"Wake On LAN (WOL) Delay", &PARAMTRINFO::WOLDELAY, nullptr, 1, 300, 0, L"Seconds", false},
    {63, L"WOL Maximum Number of Retries", &PARAMTRINFO::WOLMAXRTRY, nullptr, 1, 20, 0, L"Retries",
     false},
};

constexpr const wchar_t* kEnabled = L"Enabled";
constexpr const wchar_t* kDisabled = L"Disabled";

}  // namespace

std::vector<PreferenceItem> PreferenceItems(const PARAMTRINFO& parameters) {
  std::vector<PreferenceItem> items;
  for (const PreferenceDef& def : kPreferences) {
    PreferenceItem item{def.type, def.name, {}, L"", def.unit};
    // The last record field is set for on/off rows and BOOL rows, which are kinds 55 and 54.
    item.record = {0, 0, def.minimum, def.maximum, def.divisor, 0,
                   static_cast<std::uint8_t>(def.onOff || def.flag != nullptr)};
    if (def.flag != nullptr) {
      item.record.value = parameters.*def.flag != FALSE ? 1 : 0;
      item.value = item.record.value != 0 ? kEnabled : kDisabled;
    } else if (def.number != nullptr) {
      int value = parameters.*def.number;
      // The walking time-out is offered within its limits.
      if (def.type == 73) value = std::clamp(value, def.minimum, def.maximum);
      item.record.value = value;
      if (def.onOff) {
        item.value = value != 0 ? kEnabled : kDisabled;
      } else {
        // Example: a polling interval stored as 5000 with divisor 1000 shows "5"; integer division
        // drops the remainder, so 5999 also shows "5", while the record keeps 5999.
        item.value = std::to_wstring(def.divisor != 0 ? value / def.divisor : value);
      }
    }
    items.push_back(std::move(item));
  }
  return items;
}

std::int32_t PARAMTRINFO::*PreferenceField(std::int32_t type) {
  for (const PreferenceDef& def : kPreferences) {
    // Only the number pointer is returned, so kind 54 (a BOOL), kinds 57 and 60 (no field) and
    // unknown kinds all give null.
    if (def.type == type) return def.number;
  }
  return nullptr;
}
