/*
 * Maps speed indexes to terminal values through one four-pair table read in both directions. The
 * index side goes through LeadingDecimal, so " 02" maps to "8", while a terminal value must match
 * exactly.
 */
#include "mgmt/termcfg/terminal/NetworkSpeed.h"

#include <array>
#include <utility>

#include "mgmt/termcfg/TextRules.h"

namespace {

// Index and terminal value, pair by pair.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kSpeeds{
    {{"1", "9"}, {"2", "8"}, {"3", "7"}, {"4", "6"}}};

}  // namespace

std::string SpeedValueForIndex(std::string_view index) {
  const std::string number = std::to_string(LeadingDecimal(index));
  for (const auto& [speed_index, value] : kSpeeds) {
    if (number == speed_index) return std::string(value);
  }
  return "0";
}

std::string SpeedIndexForValue(std::string_view value) {
  for (const auto& [speed_index, speed_value] : kSpeeds) {
    if (value == speed_value) return std::string(speed_index);
  }
  return "0";
}
