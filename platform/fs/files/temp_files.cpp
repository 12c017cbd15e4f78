/*
 * Creates files under unique names by trying random hexadecimal numbers with O_EXCL until one is
 * free. create_file_beside builds on this with names that embed the writer's process id. Before
 * its first such file in a folder, it sweeps files there whose writer process has died.
 * make_temp_file adapts the same creation to PathText folders, and TempFolder owns a mkdtemp
 * folder for its lifetime.
 */
#include "platform/fs/files/temp_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <system_error>

#include "platform/fs/errors.h"
#include "platform/fs/paths/path_map.h"
#include "platform/text/text.h"

namespace tolmira::fs {
namespace {

// This is the number of random names tried before giving up with ERROR_FILE_EXISTS.
constexpr int kAttempts = 4096;

constexpr std::size_t kNumberDigits = 8;

std::string unique_number() {
  // The generator is seeded once for each thread, so threads draw numbers without sharing
  // generator state.
  thread_local std::mt19937 generator{std::random_device{}()};
  char digits[kNumberDigits + 1];
  // Formats 32 random bits as exactly eight upper-case hexadecimal digits, zero-padded: 0x1A2B
  // becomes "00001A2B".
  std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(generator()));
  return digits;
}

// A new file is no more open to others than its folder: where the folder
// gives others nothing, neither does the file. The errno of a failure.
int close_to_others_as_folder(int fd, const std::filesystem::path& folder) {
  struct stat folder_status {}, file_status {};
  // If the folder cannot be stat'ed, or it grants others any permission, the file is left as
  // created.
  if (::stat(folder.c_str(), &folder_status) != 0 || (folder_status.st_mode & S_IRWXO) != 0) return 0;
  if (::fstat(fd, &file_status) != 0) return errno;
  if ((file_status.st_mode & S_IRWXO) == 0) return 0;
  // Clears only the permission bits for others and keeps the setuid, setgid and sticky bits via
  // the 07777 mask.
  return ::fchmod(fd, file_status.st_mode & 07777 & ~S_IRWXO) == 0 ? 0 : errno;
}

constexpr std::string_view kReplacementSuffix = ".new";
constexpr std::string_view kCopySuffix = ".part";

bool is_upper_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The writer's process id in a name of create_file_beside,
// ".NAME.PID-NUMBER.new" or ".part"; none for any other name.
std::optional<pid_t> writer_of(std::string_view name) {
  if (name.ends_with(kReplacementSuffix)) {
    name.remove_suffix(kReplacementSuffix.size());
  } else if (name.ends_with(kCopySuffix)) {
    name.remove_suffix(kCopySuffix.size());
  } else {
    return std::nullopt;
  }
  if (name.size() < kNumberDigits + 1 || !std::all_of(name.end() - kNumberDigits, name.end(), is_upper_hex)) {
    return std::nullopt;
  }
  name.remove_suffix(kNumberDigits);
  if (!name.ends_with('-')) return std::nullopt;
  name.remove_suffix(1);
  const std::size_t dot = name.rfind('.');
  // At least one character of the target's name between the two dots.
  if (dot == std::string_view::npos || dot < 2 || !name.starts_with('.')) return std::nullopt;
  const std::string_view digits = name.substr(dot + 1);
  // At most nine digits keep the value within what stol and a positive pid_t can hold. "0" is then
  // refused by the pid > 0 check.
  if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), is_digit)) {
    return std::nullopt;
  }
  const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
  return pid > 0 ? std::optional<pid_t>(pid) : std::nullopt;
}

// Whether the process runs, here or as another user's; this process is
// among them, since its own writers may be at work.
bool still_running(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }

// Each folder is swept once in the life of a process, before its first
// file beside another; later leftovers are a later run's to sweep.
void sweep_leftovers_once(const std::filesystem::path& folder) {
  static std::mutex guard;
  static std::set<std::filesystem::path> swept;
  {
    const std::lock_guard lock(guard);
    // The folder is recorded before the sweep, so a concurrent caller for the same folder returns
    // at once. Sweeping happens outside the lock, so sweeps of different folders do not wait for
    // each other.
    if (!swept.insert(folder).second) return;
  }
  sweep_leftovers(folder);
}

}  // namespace

Result<CreatedFile> create_unique_file(const std::filesystem::path& folder,
                                       std::string_view prefix, std::string_view suffix) {
  // An empty folder means the current folder.
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name(prefix);
    name += unique_number();
    name += suffix;
    const std::filesystem::path candidate = dir / name;
    // O_EXCL makes a taken name fail with EEXIST instead of opening someone else's file, so the
    // loop draws a new number.
    UniqueFd fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.valid()) {
      // If the permissions cannot be tightened, the file is unlinked so that it is not left with
      // the wider permissions.
      if (const int err = close_to_others_as_folder(fd.get(), dir); err != 0) {
        ::unlink(candidate.c_str());
        return Failure{error_from_errno(err)};
      }
      return CreatedFile{candidate, std::move(fd)};
    }
    if (errno == EEXIST) continue;
    if (errno == ENOENT || errno == ENOTDIR) return Failure{ERROR_PATH_NOT_FOUND};
    return Failure{error_from_errno(errno)};
  }
  return Failure{ERROR_FILE_EXISTS};
}

Result<CreatedFile> create_file_beside(const std::filesystem::path& target, BesideFile kind) {
  const std::filesystem::path folder = target.parent_path();
  sweep_leftovers_once(folder);
  // For the target "/data/report.tsp" in process 1234, names look like
  // ".report.tsp.1234-00AF31C2.new". This is the form writer_of parses back.
  return create_unique_file(folder, "." + target.filename().string() + "." + std::to_string(::getpid()) + "-",
                            kind == BesideFile::replacement ? kReplacementSuffix : kCopySuffix);
}

void sweep_leftovers(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : folder, ec);
  // An error opening or reading the folder just ends the sweep, because sweeping is only a
  // cleanup.
  for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::optional<pid_t> writer = writer_of(it->path().filename().native());
    std::error_code ignored;
    // is_regular_file follows links, so the is_symlink test is what keeps a link to a regular file
    // from being removed.
    if (writer && !still_running(*writer) && it->is_regular_file(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::remove(it->path(), ignored);
    }
  }
}

Result<std::wstring> make_temp_file(const PathText& folder, std::wstring_view prefix,
                                    std::wstring_view extension) {
  const auto mapped = map_path(folder);
  if (!mapped) return Failure{mapped.error()};
  // An empty extension adds no dot, so the name ends at the number.
  const std::string suffix = extension.empty() ? "" : "." + text::narrow(extension);
  auto created = create_unique_file(*mapped, text::narrow(prefix), suffix);
  if (!created) return Failure{created.error()};
  const std::wstring name = text::widen(created->path.filename().native());
  // A native folder gets the created path back as is. Otherwise the new name is joined to the
  // folder text as the caller wrote it, keeping the Windows form.
  if (folder.is_native()) return text::widen(created->path.native());
  return join_path_text(folder.text(), name);
}

TempFolder::TempFolder(std::string_view prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  // mkdtemp replaces the six X's in place in pattern, so pattern then holds the created folder's
  // path.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot create a folder like " + pattern);
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Errors are ignored so that the destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tolmira::fs
