#pragma once
// The identity numbers of a discovered terminal, derived from what it
// reports: its platform text (EntOidPlatForm) and the registry value Kver
// under Platform. Terminals of the platform "OZU" keep Kver as bytes in
// hexadecimal text ("00 00 00 00 "), the others as a decimal number.
#include <optional>
#include <string_view>

// An identity number that could not be determined, and one the terminal
// does not have.
inline constexpr int kIdUnknown = 9999;
inline constexpr int kIdNone = -1;

// The OEM id. platform: the platform text (empty when unreadable); kver:
// the value, none when it could not be read; buildNumberAnswers: whether
// the terminal reports its build number (read only when Kver is missing on
// a platform other than "OZU": then the terminal has no OEM id).
int OemIdOf(std::string_view platform, std::optional<std::string_view> kver, bool buildNumberAnswers);

// The platform id, from the same texts.
int PlatformIdOf(std::string_view platform, std::optional<std::string_view> kver);

// Whether an OEM id is one that the filters know: determined, and below 12
// or 99.
bool IsValidOemId(int id);
