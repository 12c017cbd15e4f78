#pragma once
// The record of one preference item of the Preferences folder: which
// preference, its value as read from PARAMTR, the limits its editor keeps,
// how it is shown and whether it is an on/off choice.
#include <cstdint>

struct PREFERENCEINFO {
  int nameId = 0;    // string id of the name
  int value = 0;     // as stored
  int minimum = 0;
  int maximum = 0;
  int divisor = 0;   // shown as value / divisor; 0 = shown as stored
  int unitId = 0;    // string id of the unit, 0 = none
  std::uint8_t onOff = 0;
};
