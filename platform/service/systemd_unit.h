#pragma once
// The systemd unit that runs an installed service's program, for hosts where
// systemd starts the services. The unit is named "tolmira-NAME.service" (NAME
// escaped as systemd-escape does: bytes other than letters, digits, ':', '_'
// and '.' become \xNN), carries the platform root of the installer in
// TOLMIRA_ROOT, and starts the program of the ImagePath with its arguments.
// The program runs confined: only the network capabilities the services use
// (CAP_NET_BIND_SERVICE, CAP_NET_RAW, CAP_NET_BROADCAST), no new privileges,
// the file system read-only but for the platform root, a private /tmp; it
// may open 65,536 files.
// An automatic service is enabled for multi-user.target. Its first line
// marks it as ours: a unit of that name without the mark is never replaced
// or deleted.
//
// Settings (environment):
//   TOLMIRA_SYSTEMD_UNIT_DIR  the folder units go to. Unset: /etc/systemd/system,
//                             and only where systemd runs (/run/systemd/system
//                             exists); elsewhere no unit is written.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/win_types.h"
#include "platform/service/service_control.h"

namespace tolmira::service::systemd {

// The capabilities a service keeps under its unit (CapabilityBoundingSet=):
// binding the boot ports 67, 69 and 4011, raw ICMP echo, broadcasts.
inline constexpr std::array<std::string_view, 3> kServiceCapabilities = {"CAP_NET_BIND_SERVICE", "CAP_NET_RAW",
                                                                         "CAP_NET_BROADCAST"};

// The folder units go to, or none where systemd does not run.
std::optional<std::filesystem::path> unit_dir();

std::string unit_name(std::wstring_view service_name);

// The unit's text; ERROR_BAD_PATHNAME when the ImagePath does not name a
// program by an absolute path (a Windows-form path is mapped first).
LONG unit_text(const ServiceConfig& config, std::string& text);

// Writes the unit (and enables it when the service starts automatically).
// ERROR_SERVICE_EXISTS when a unit of that name is there and is not ours.
LONG write_unit(const std::filesystem::path& dir, const ServiceConfig& config);

// Deletes our unit of the service and its enabling link; nothing to delete
// is success.
LONG remove_unit(const std::filesystem::path& dir, std::wstring_view service_name);

}  // namespace tolmira::service::systemd
