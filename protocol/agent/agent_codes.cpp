/*
 * Converts between OS kinds and their two-letter words through one table, and sorts kinds into the
 * Windows and Unix-like families.
 */
#include "protocol/agent/agent_codes.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<AGENT_OS_KIND, std::string_view>, 11> kOsWords = {{
    {AGENT_OS_NT, "NT"},
    {AGENT_OS_95, "95"},
    {AGENT_OS_2K, "2K"},
    {AGENT_OS_XP, "XP"},
    {AGENT_OS_CE, "CE"},
    {AGENT_OS_NW, "NW"},
    {AGENT_OS_LX, "LX"},
    {AGENT_OS_HP, "HP"},
    {AGENT_OS_AT, "AT"},
    {AGENT_OS_BD, "BD"},
    {AGENT_OS_SN, "SN"},
}};

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string_view AgentOsKindText(std::int32_t kind) {
  for (const auto& [known, word] : kOsWords) {
    if (known == kind) return word;
  }
  return "??";
}

std::optional<AGENT_OS_KIND> AgentOsKindFromText(std::string_view word) {
  if (word.size() != 2) return std::nullopt;
  for (const auto& [kind, known] : kOsWords) {
    // Only the input is upper-cased, so "lx" and "Lx" both give AGENT_OS_LX.
    if (upper(word[0]) == known[0] && upper(word[1]) == known[1]) return kind;
  }
  return std::nullopt;
}

bool IsWindowsOsKind(std::int32_t kind) {
  return kind == AGENT_OS_NT || kind == AGENT_OS_95 || kind == AGENT_OS_2K || kind == AGENT_OS_XP;
}

// LX through SN are exactly the values 11 to 15.
bool IsUnixOsKind(std::int32_t kind) { return kind >= AGENT_OS_LX && kind <= AGENT_OS_SN; }
