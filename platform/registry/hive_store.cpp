#include "platform/registry/hive_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/fs/files/fd_io.h"
#include "platform/fs/files/file_content.h"
#include "platform/registry/hive_format.h"

namespace tolmira::registry::detail {

namespace {

namespace fs = std::filesystem;

// The hives hold passwords: a new hive and its lock are for their owner and
// group only (the platform root's administrators), whatever the umask.
constexpr mode_t kNewFileMode = 0660;

LONG error_from_errno(int err, LONG otherwise) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    default: return otherwise;
  }
}

using FileDescriptor = tolmira::fs::UniqueFd;

struct HivePaths {
  fs::path persistent;
  fs::path volatile_part;
  fs::path lock;
};

HivePaths paths_of(Hive hive) {
  const char* env = std::getenv("TOLMIRA_ROOT");
  const fs::path root = env != nullptr && *env != '\0' ? fs::path(env) : fs::path("/var/lib/tolmira");
  const std::string name = hive == Hive::machine ? "machine" : "user";
  return {root / "registry" / (name + ".hive"), root / "run" / "registry" / (name + ".hive"),
          root / "registry" / (name + ".lock")};
}

LONG create_parent_directories(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  return ec ? error_from_errno(ec.value(), ERROR_CANTWRITE) : ERROR_SUCCESS;
}

// The lock file, made with kNewFileMode when missing; its descriptor, or
// none with errno set.
FileDescriptor open_lock_for_writing(const fs::path& lock_path) {
  for (;;) {
    FileDescriptor existing(::open(lock_path.c_str(), O_RDWR | O_CLOEXEC));
    if (existing.get() >= 0 || errno != ENOENT) return existing;
    FileDescriptor made(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode));
    if (made.get() >= 0) {
      if (::fchmod(made.get(), kNewFileMode) != 0) return FileDescriptor();
      return made;
    }
    if (errno != EEXIST) return made;
  }
}

// Takes the hive's lock into `lock`. A reader that cannot open the lock file
// (no hive written yet, or a root it may not write) reads without it: files
// are only ever replaced whole, so each file it reads is complete.
LONG acquire_lock(const fs::path& lock_path, HiveAccess access, FileDescriptor& lock) {
  const bool write = access == HiveAccess::write;
  if (write) {
    if (LONG rc = create_parent_directories(lock_path); rc != ERROR_SUCCESS) return rc;
  }
  FileDescriptor fd =
      write ? open_lock_for_writing(lock_path) : FileDescriptor(::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return write ? error_from_errno(errno, ERROR_CANTWRITE) : ERROR_SUCCESS;
  while (::flock(fd.get(), write ? LOCK_EX : LOCK_SH) != 0) {
    if (errno != EINTR) return error_from_errno(errno, ERROR_CANTOPEN);
  }
  lock = std::move(fd);
  return ERROR_SUCCESS;
}

// The whole file; `exists` false (and ERROR_SUCCESS) when there is none.
LONG read_file(const fs::path& path, std::string& text, bool& exists) {
  text.clear();
  exists = false;
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return errno == ENOENT ? ERROR_SUCCESS : error_from_errno(errno, ERROR_CANTREAD);
  exists = true;
  char buffer[16384];
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got == 0) return ERROR_SUCCESS;
    if (got < 0) {
      if (errno == EINTR) continue;
      return error_from_errno(errno, ERROR_CANTREAD);
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// Replaces `path` with `text`: written beside it, synced and renamed over
// it (tolmira::fs::FileReplacement: the file keeps its owner and mode, a new
// one takes kNewFileMode), and the folder synced.
LONG replace_file(const fs::path& path, std::string_view text) {
  if (LONG rc = create_parent_directories(path); rc != ERROR_SUCCESS) return rc;
  auto replacement = tolmira::fs::FileReplacement::begin(tolmira::fs::PathText(path), kNewFileMode);
  if (!replacement) return replacement.error();
  if (LONG rc = replacement->write(text); rc != ERROR_SUCCESS) return rc;
  if (LONG rc = replacement->commit(tolmira::fs::Durability::synced); rc != ERROR_SUCCESS) return rc;
  FileDescriptor folder(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
  return ERROR_SUCCESS;
}

// The generation in the lock file: 0 while it holds none.
std::uint64_t read_generation(int lock) {
  std::uint64_t generation = 0;
  return ::pread(lock, &generation, sizeof generation, 0) == sizeof generation ? generation : 0;
}

LONG raise_generation(int lock) {
  const std::uint64_t next = read_generation(lock) + 1;
  if (::pwrite(lock, &next, sizeof next, 0) != sizeof next) return error_from_errno(errno, ERROR_CANTWRITE);
  return ERROR_SUCCESS;
}

ChangeStamp::File file_stamp(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::uint64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

// One file of the hive as it was loaded.
struct LoadedFile {
  fs::path path;
  bool volatile_part = false;
  std::string text;  // as read, or the text of an empty hive when missing
};

LONG load(LoadedFile& file, Node& root) {
  bool exists = false;
  if (LONG rc = read_file(file.path, file.text, exists); rc != ERROR_SUCCESS) return rc;
  if (!exists) {
    file.text = serialize_hive(Node{}, file.volatile_part);
    return ERROR_SUCCESS;
  }
  return parse_hive(file.text, root, file.volatile_part) ? ERROR_SUCCESS : ERROR_BADDB;
}


}  // namespace

LONG with_hive(Hive hive, HiveAccess access, const std::function<LONG(Node& root)>& action) {
  const HivePaths paths = paths_of(hive);
  FileDescriptor lock;
  if (LONG rc = acquire_lock(paths.lock, access, lock); rc != ERROR_SUCCESS) return rc;
  LoadedFile files[] = {{paths.persistent, false, {}}, {paths.volatile_part, true, {}}};
  Node root;
  for (auto& file : files) {
    if (LONG rc = load(file, root); rc != ERROR_SUCCESS) return rc;
  }
  const LONG result = action(root);
  if (access == HiveAccess::read || result != ERROR_SUCCESS) return result;
  std::string texts[std::size(files)];
  bool changed = false;
  for (std::size_t i = 0; i < std::size(files); ++i) {
    texts[i] = serialize_hive(root, files[i].volatile_part);
    changed = changed || texts[i] != files[i].text;
  }
  if (!changed) return ERROR_SUCCESS;
  // Raised first: a reader takes the stamp under the shared lock, so it sees
  // the new generation only with the new files, and a save that fails half
  // way costs readers no more than a needless reread.
  if (LONG rc = raise_generation(lock.get()); rc != ERROR_SUCCESS) return rc;
  for (std::size_t i = 0; i < std::size(files); ++i) {
    if (texts[i] == files[i].text) continue;
    if (LONG rc = replace_file(files[i].path, texts[i]); rc != ERROR_SUCCESS) return rc;
  }
  return ERROR_SUCCESS;
}

ChangeStamp hive_stamp(Hive hive) {
  const HivePaths paths = paths_of(hive);
  ChangeStamp stamp;
  FileDescriptor lock;
  if (acquire_lock(paths.lock, HiveAccess::read, lock) == ERROR_SUCCESS && lock.get() >= 0) {
    stamp.generation = read_generation(lock.get());
  }
  stamp.persistent = file_stamp(paths.persistent);
  stamp.volatile_part = file_stamp(paths.volatile_part);
  return stamp;
}

}  // namespace tolmira::registry::detail
