#include "platform/fs/paths/folder_index.h"

#include <dirent.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <list>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text/text.h"

namespace tolmira::fs::detail {
namespace {

// More folders than this and the one looked at longest ago is let go.
constexpr std::size_t kKeptFolders = 256;
constexpr std::uint32_t kWatchedChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Names compare without regard to case as text::iequals compares them.
std::wstring key_of(std::string_view name) { return text::to_upper(text::widen(name)); }

// Reads every entry name of a folder; false when it cannot be read.
template <typename Visit>
bool read_folder(const std::string& folder, Visit visit) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") visit(name);
  }
  ::closedir(dir);
  return true;
}

std::optional<std::string> scan_any_case(const std::string& folder, const std::wstring& name) {
  const std::wstring key = text::to_upper(name);
  std::optional<std::string> best;
  read_folder(folder, [&](std::string_view candidate) {
    if (key_of(candidate) != key) return;
    if (!best || candidate < *best) best = std::string(candidate);
  });
  return best;
}

// File systems whose notification tells every change, made by any process
// of this machine; on the others a change can come from elsewhere unseen.
bool notifies_every_change(const std::string& folder) {
  struct statfs info {};
  if (::statfs(folder.empty() ? "." : folder.c_str(), &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

// The names of one watched folder, by key.
struct FolderNames {
  dev_t device = 0;
  ino_t inode = 0;
  std::vector<std::string> paths;  // the spellings of the folder that led here
  std::list<int>::iterator use;
  std::unordered_map<std::wstring, std::set<std::string>> byKey;

  void add(std::string name) { byKey[key_of(name)].insert(std::move(name)); }
  void remove(const std::string& name) {
    const auto found = byKey.find(key_of(name));
    if (found == byKey.end()) return;
    found->second.erase(name);
    if (found->second.empty()) byKey.erase(found);
  }
  std::optional<std::string> find(const std::wstring& name) const {
    const auto found = byKey.find(text::to_upper(name));
    if (found == byKey.end()) return std::nullopt;
    return *found->second.begin();
  }
};

class FolderIndex {
 public:
  // The answer from the kept names; nothing when the folder is not kept, so
  // that the caller reads it.
  std::optional<std::optional<std::string>> find(const std::string& folder, const std::wstring& name) {
    const std::lock_guard lock(mutex_);
    if (!ready()) return std::nullopt;
    drain();
    struct stat info {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      return std::optional<std::string>();
    }
    const FolderNames* names = names_of(folder, info);
    if (names == nullptr) return std::nullopt;
    return names->find(name);
  }

 private:
  // The notification of this process: a child made by fork shares its
  // parent's queue, and takes one of its own.
  bool ready() {
    const pid_t self = ::getpid();
    if (owner_ != self) {
      if (notify_ >= 0) ::close(notify_);
      byWatch_.clear();
      watchOfPath_.clear();
      byUse_.clear();
      notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      owner_ = self;
    }
    return notify_ >= 0;
  }

  // Applies every change queued so far.
  void drain() {
    alignas(inotify_event) char buffer[64 * 1024];
    while (true) {
      const ssize_t length = ::read(notify_, buffer, sizeof buffer);
      if (length < 0 && errno == EINTR) continue;
      if (length < 0 && errno != EAGAIN) forget_all();
      if (length <= 0) return;
      for (const char* at = buffer; at < buffer + length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        apply(*event);
        at += sizeof(inotify_event) + event->len;
      }
    }
  }

  void apply(const inotify_event& event) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
      forget_all();
      return;
    }
    const auto found = byWatch_.find(event.wd);
    if (found == byWatch_.end()) return;
    if ((event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) != 0) {
      forget(event.wd);
    } else if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
      found->second.add(event.name);
    } else if ((event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
      found->second.remove(event.name);
    }
  }

  const FolderNames* names_of(const std::string& folder, const struct stat& info) {
    if (const auto known = watchOfPath_.find(folder); known != watchOfPath_.end()) {
      FolderNames& names = byWatch_.at(known->second);
      if (names.device == info.st_dev && names.inode == info.st_ino) {
        byUse_.splice(byUse_.end(), byUse_, names.use);
        return &names;
      }
      // The path now leads to another folder: forget the old one.
      forget(known->second);
    }
    if (!notifies_every_change(folder)) return nullptr;
    const int watch = ::inotify_add_watch(notify_, folder.empty() ? "." : folder.c_str(), kWatchedChanges);
    if (watch < 0) return nullptr;
    if (const auto same = byWatch_.find(watch); same != byWatch_.end()) {
      // The same folder reached by another spelling.
      same->second.paths.push_back(folder);
      watchOfPath_[folder] = watch;
      byUse_.splice(byUse_.end(), byUse_, same->second.use);
      return &same->second;
    }
    FolderNames& names = byWatch_[watch];
    names.device = info.st_dev;
    names.inode = info.st_ino;
    names.paths.push_back(folder);
    names.use = byUse_.insert(byUse_.end(), watch);
    watchOfPath_[folder] = watch;
    // Watched first, read after: a change in between is in both, which
    // applying it again leaves as it is.
    if (!read_folder(folder, [&](std::string_view name) { names.add(std::string(name)); })) {
      forget(watch);
      return nullptr;
    }
    if (byWatch_.size() > kKeptFolders) forget(byUse_.front());
    return &byWatch_.at(watch);
  }

  void forget(int watch) {
    const auto found = byWatch_.find(watch);
    if (found == byWatch_.end()) return;
    for (const std::string& path : found->second.paths) watchOfPath_.erase(path);
    byUse_.erase(found->second.use);
    byWatch_.erase(found);
    // The watch's end (IN_IGNORED) is queued and then passed over.
    ::inotify_rm_watch(notify_, watch);
  }

  void forget_all() {
    while (!byUse_.empty()) forget(byUse_.front());
  }

  std::mutex mutex_;
  pid_t owner_ = 0;
  int notify_ = -1;
  std::unordered_map<int, FolderNames> byWatch_;
  std::unordered_map<std::string, int> watchOfPath_;
  std::list<int> byUse_;  // the least recently looked at first
};

FolderIndex& folder_index() {
  // Never destroyed: threads may look up names while the process ends.
  static FolderIndex& index = *new FolderIndex;
  return index;
}

}  // namespace

std::optional<std::string> find_any_case(const std::string& folder, const std::wstring& name) {
  if (auto kept = folder_index().find(folder, name)) return *kept;
  return scan_any_case(folder, name);
}

}  // namespace tolmira::fs::detail
