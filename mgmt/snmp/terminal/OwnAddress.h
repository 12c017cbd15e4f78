#pragma once
// The IPv4 address by which terminals reach this server.
#include <optional>
#include <string>

// Where an administrator fixes the address: HKEY_LOCAL_MACHINE\SOFTWARE\Tolmira,
// value "ServerAddress" (dotted text).
inline constexpr const wchar_t* kServerAddressKey = L"SOFTWARE\\Tolmira";
inline constexpr const wchar_t* kServerAddressValue = L"ServerAddress";

// The configured address when it is a valid dotted address, else that of
// the first interface that is up and not a loopback; none when there is
// neither. The host name is not used: it often resolves to a loopback
// address.
std::optional<std::string> GetOwnIp();
