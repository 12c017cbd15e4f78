// The management log files.
#include "mgmt/snmp/log/LogFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "mgmt/snmp/config/ConfigFile.h"
#include "platform/fs/files/fd_io.h"
#include "platform/fs/files/file_ops.h"
#include "platform/fs/paths/path_map.h"
#include "platform/fs/paths/roots.h"
#include "platform/text/text.h"

namespace {

constexpr std::string_view kMiscSection = "Misc";

std::string ReadLogSetting(std::string_view key) { return ReadINIString(kMiscSection, key, kMgtLogIniName); }

bool IsRoot(std::string_view dir) {
  if (dir.size() == 1) return tolmira::fs::is_separator(dir[0]);
  return dir.size() == 3 && dir[1] == ':' && tolmira::fs::is_separator(dir[2]);
}

// A log file name must name a file in the log folder: no folder part, no
// drive, no "." or "..", no control characters.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

// The configured folder of this machine, created when missing; nothing when
// it is not configured or cannot be created.
std::optional<std::filesystem::path> ConfiguredLogFolder() {
  const std::string configured = ReadLogSetting(kLogDirKey);
  if (configured == kMissingValue) return std::nullopt;
  const tolmira::fs::PathText folder(NormaliseLogDir(configured));
  if (tolmira::fs::make_directories(folder) != ERROR_SUCCESS) return std::nullopt;
  auto mapped = tolmira::fs::map_path(folder);
  if (!mapped) return std::nullopt;
  return std::move(mapped).value();
}

void ReportFailure(const std::filesystem::path& file, int error) {
  if (error == ENOMEM) {
    syslog(LOG_ERR, "Cobbrel: Log File Open Caused Memory Exception: %s", file.c_str());
  } else {
    syslog(LOG_ERR, "Cobbrel: log file %s: %s", file.c_str(), std::strerror(error));
  }
}

}  // namespace

std::string NormaliseLogDir(std::string_view dir) {
  std::string out(dir);
  if (!out.empty() && tolmira::fs::is_separator(out.back()) && !IsRoot(out)) out.pop_back();
  return out;
}

void AppendLogBlock(std::string_view fileKey, std::string_view block) {
  const std::string name = ReadLogSetting(fileKey);
  if (name == kMissingValue) return;
  const std::filesystem::path folder = ConfiguredLogFolder().value_or(tolmira::fs::temp_dir());
  const std::filesystem::path file = folder / name;
  if (!IsPlainFileName(name)) {
    ReportFailure(file, EINVAL);
    return;
  }

  tolmira::fs::UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644));
  if (!fd.valid()) {
    ReportFailure(file, errno);
    return;
  }
  // Writers of every thread and process take the lock, so a block that the
  // system splits into several writes still lands whole.
  while (::flock(fd.get(), LOCK_EX) != 0 && errno == EINTR) {
  }
  if (const int error = tolmira::fs::write_all(fd.get(), block); error != 0) ReportFailure(file, error);
  if (const int error = fd.close(); error != 0) ReportFailure(file, error);
}
