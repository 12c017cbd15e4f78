#pragma once
// The items of the Preferences folder, in the order they are listed: each
// with its node type, name, the PARAMTR value it shows and its unit.
#include <cstdint>
#include <string>
#include <vector>

#include "console/tree/PreferenceInfo.h"
#include "dbserver/operations/Records.h"

// The kinds (node types) that a dialog of their own edits, and the one whose
// change waits for a restart of the service.
inline constexpr std::int32_t kPreferenceDefaultConfigurations = 54;
inline constexpr std::int32_t kPreferenceImportPolling = 55;
inline constexpr std::int32_t kPreferenceLoggingOptions = 57;
inline constexpr std::int32_t kPreferenceSimultaneousUpdates = 58;
inline constexpr std::int32_t kPreferenceSNMPSettings = 60;

struct PreferenceItem {
  std::int32_t type;
  std::wstring name;
  PREFERENCEINFO record;
  std::wstring value;  // the value column
  std::wstring unit;   // the unit column
};

std::vector<PreferenceItem> PreferenceItems(const PARAMTRINFO& parameters);

// The PARAMTR field that a kind edited as a number or as Enable / Disable
// stands for; null for the other kinds.
std::int32_t PARAMTRINFO::*PreferenceField(std::int32_t type);
