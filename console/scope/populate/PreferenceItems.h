#pragma once
// The items of the Preferences folder, in the order they are listed: each
// with its node type, name, the PARAMTR value it shows and its unit.
#include <cstdint>
#include <string>
#include <vector>

#include "console/tree/PreferenceInfo.h"
#include "dbserver/operations/Records.h"

struct PreferenceItem {
  std::int32_t type;
  std::wstring name;
  PREFERENCEINFO record;
  std::wstring value;  // the value column
  std::wstring unit;   // the unit column
};

std::vector<PreferenceItem> PreferenceItems(const PARAMTRINFO& parameters);
