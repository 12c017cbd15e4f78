#include "platform/service/systemd_unit.h"

#include <grp.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/fs/errors.h"
#include "platform/fs/files/file_content.h"
#include "platform/fs/paths/path_map.h"
#include "platform/fs/paths/roots.h"
#include "platform/service/command_line.h"
#include "platform/text/text.h"

namespace tolmira::service::systemd {
namespace {

namespace stdfs = std::filesystem;

constexpr std::string_view kMark = "# Installed by the Tolmira service manager";
constexpr std::string_view kUnitPrefix = "tolmira-";
constexpr std::string_view kUnitSuffix = ".service";
constexpr std::string_view kWantsFolder = "multi-user.target.wants";
constexpr std::size_t kMaxUnitNameBytes = 255;

// What a service runs with besides its capabilities: the uid stays root (the
// services own the files under the platform root, which the tools and the
// console share), nothing it runs gains more, the system is read-only to it
// but for the platform root, and its /tmp is its own.
constexpr std::string_view kConfinement =
    "NoNewPrivileges=yes\n"
    "ProtectSystem=strict\n"
    "PrivateTmp=yes\n"
    "ProtectKernelTunables=yes\n"
    "ProtectKernelModules=yes\n"
    "ProtectControlGroups=yes\n"
    "RestrictSUIDSGID=yes\n"
    "LockPersonality=yes\n";

// The services' open files: the TFTP server's thousands of transfers hold
// two descriptors each (a socket and a file), beside the other services'.
constexpr std::string_view kOpenFiles = "LimitNOFILE=65536\n";

bool kept_in_unit_name(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_' ||
         c == '.';
}

// Specifiers (%) are made literal in every setting that expands them.
std::string literal_specifiers(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

// A quoted word of ExecStart=, Environment= or a path list: quotes and backslashes
// escaped, specifiers literal, and in a command variable references too.
enum class Setting { command, plain };
std::string quoted(std::string_view text, Setting setting) {
  std::string out = "\"";
  for (char c : literal_specifiers(text)) {
    if (c == '\\' || c == '"') out += '\\';
    if (c == '$' && setting == Setting::command) out += '$';
    out += c;
  }
  return out + "\"";
}

// A service runs as root but without the right to pass over file modes, so
// it reads the root's private files that an administrator wrote as a member
// of their group, when the machine has that group.
std::string supplementary_groups() {
  if (::getgrnam(fs::kAdministratorsGroup) == nullptr) return {};
  return std::string("SupplementaryGroups=") + fs::kAdministratorsGroup + "\n";
}

std::string capability_bounding_set() {
  std::string set = "CapabilityBoundingSet=";
  for (std::string_view capability : kServiceCapabilities) {
    if (set.back() != '=') set += ' ';
    set += capability;
  }
  return set + "\n";
}

bool is_ours(const stdfs::path& unit) {
  const auto content = fs::read_file(fs::PathText(unit));
  return content && content->starts_with(kMark);
}

LONG enable(const stdfs::path& dir, const std::string& name) {
  const stdfs::path wants = dir / kWantsFolder;
  std::error_code ec;
  stdfs::create_directories(wants, ec);
  if (!ec) stdfs::remove(wants / name, ec);
  if (!ec) stdfs::create_symlink(dir / name, wants / name, ec);
  return ec ? fs::error_from(ec) : ERROR_SUCCESS;
}

}  // namespace

std::optional<stdfs::path> unit_dir() {
  const char* configured = std::getenv("TOLMIRA_SYSTEMD_UNIT_DIR");
  if (configured != nullptr && *configured != '\0') return stdfs::path(configured);
  std::error_code ec;
  if (stdfs::is_directory("/run/systemd/system", ec)) return stdfs::path("/etc/systemd/system");
  return std::nullopt;
}

std::string unit_name(std::wstring_view service_name) {
  std::string name(kUnitPrefix);
  for (unsigned char c : text::narrow(service_name)) {
    if (kept_in_unit_name(c)) {
      name += static_cast<char>(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      name += escaped;
    }
  }
  return name + std::string(kUnitSuffix);
}

LONG unit_text(const ServiceConfig& config, std::string& text) {
  const std::vector<std::wstring> words = split_command_line(config.binary_path_name);
  if (words.empty()) return ERROR_BAD_PATHNAME;
  const auto program = fs::map_path(fs::PathText(words.front()));
  if (!program || !program->is_absolute()) return ERROR_BAD_PATHNAME;
  std::string command = quoted(program->string(), Setting::command);
  for (std::size_t i = 1; i < words.size(); ++i) command += " " + quoted(text::narrow(words[i]), Setting::command);

  std::string after = "network-online.target";
  std::string wants = "network-online.target";
  for (const std::wstring& dependency : config.dependencies) {
    after += " " + unit_name(dependency);
    wants += " " + unit_name(dependency);
  }
  const std::wstring& description = config.display_name.empty() ? config.service_name : config.display_name;

  text = std::string(kMark) + " for the service \"" + text::narrow(config.service_name) +
         "\"; removed with the service.\n"
         "[Unit]\n"
         "Description=" + literal_specifiers(text::narrow(description)) + "\n"
         "Wants=" + wants + "\n"
         "After=" + after + "\n"
         "\n"
         "[Service]\n"
         "Type=simple\n"
         "Environment=" + quoted("TOLMIRA_ROOT=" + fs::root().string(), Setting::plain) + "\n"
         "ExecStart=" + command + "\n" + std::string(kOpenFiles) +
         supplementary_groups() + capability_bounding_set() + std::string(kConfinement) +
         "ReadWritePaths=" + quoted(fs::root().string(), Setting::plain) + "\n"
         "\n"
         "[Install]\n"
         "WantedBy=multi-user.target\n";
  return ERROR_SUCCESS;
}

LONG write_unit(const stdfs::path& dir, const ServiceConfig& config) {
  const std::string name = unit_name(config.service_name);
  if (name.size() > kMaxUnitNameBytes) return ERROR_FILENAME_EXCED_RANGE;
  std::string text;
  if (const LONG result = unit_text(config, text); result != ERROR_SUCCESS) return result;
  const stdfs::path unit = dir / name;
  std::error_code ec;
  if (stdfs::exists(unit, ec) && !is_ours(unit)) return ERROR_SERVICE_EXISTS;

  stdfs::create_directories(dir, ec);
  LONG result = ec ? fs::error_from(ec) : fs::replace_file(fs::PathText(unit), text);
  if (result == ERROR_SUCCESS) {
    stdfs::permissions(unit, stdfs::perms(0644), ec);
    if (ec) result = fs::error_from(ec);
  }
  if (result == ERROR_SUCCESS && config.start_type == SERVICE_AUTO_START) result = enable(dir, name);
  if (result != ERROR_SUCCESS) remove_unit(dir, config.service_name);
  return result;
}

LONG remove_unit(const stdfs::path& dir, std::wstring_view service_name) {
  const std::string name = unit_name(service_name);
  const stdfs::path unit = dir / name;
  const stdfs::path link = dir / kWantsFolder / name;
  std::error_code ec;
  if (stdfs::exists(unit, ec) && !is_ours(unit)) return ERROR_SUCCESS;
  if (stdfs::is_symlink(link, ec)) stdfs::remove(link, ec);
  if (!ec) stdfs::remove(unit, ec);
  return ec ? fs::error_from(ec) : ERROR_SUCCESS;
}

}  // namespace tolmira::service::systemd
