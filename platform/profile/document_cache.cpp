/*
 * read_document serves parsed INI documents from one shared, mutex-guarded cache of at most
 * kKeptDocuments entries, ordered with the most recently used first. Each call runs stat on the
 * file first. A cached document is returned only while the device, inode, size and both nanosecond
 * times match the recorded ones. A fresh parse is cached only if stat gives the same identity
 * after the read, and if both times lie more than kSettleTime before the read began.
 */
#include "platform/profile/document_cache.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>

#include "platform/fs/files/file_content.h"

namespace tolmira::profile {
namespace {

// How long after its last change a file is read again every time.
constexpr std::chrono::seconds kSettleTime{2};

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;

  bool operator==(const Identity&) const = default;
};

// Joins seconds and nanoseconds into one count: 3 s and 5 ns give 3000000005.
std::int64_t nanoseconds(const timespec& time) { return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec; }

std::optional<Identity> identity_of(const std::filesystem::path& path) {
  struct stat st {};
  // When stat fails, the file has no identity, so read_document neither looks it up nor keeps it.
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return Identity{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

bool settled(const Identity& identity, std::chrono::system_clock::time_point read_at) {
  const std::int64_t since = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  read_at.time_since_epoch() - kSettleTime).count();
  // Both times must be strictly earlier: for a read at 100 s, a change at 98.5 s is not settled
  // but one at 97.9 s is.
  return identity.modified_ns < since && identity.changed_ns < since;
}

struct Kept {
  std::filesystem::path path;
  Identity identity;
  std::shared_ptr<const IniDocument> document;
};

class DocumentCache {
 public:
  std::shared_ptr<const IniDocument> find(const std::filesystem::path& path, const Identity& identity) {
    const std::lock_guard lock(mutex_);
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      if (it->path != path) continue;
      // A stale entry is dropped here so that it can never be returned later.
      if (!(it->identity == identity)) {
        kept_.erase(it);
        return nullptr;
      }
      // splice moves the node without invalidating it, so it still refers to the entry now at the
      // front.
      kept_.splice(kept_.begin(), kept_, it);  // the most recently used first
      return it->document;
    }
    return nullptr;
  }

  void keep(const std::filesystem::path& path, const Identity& identity, std::shared_ptr<const IniDocument> document) {
    const std::lock_guard lock(mutex_);
    // Any older entry for the path goes first, so each path appears at most once.
    kept_.remove_if([&](const Kept& kept) { return kept.path == path; });
    kept_.push_front(Kept{path, identity, std::move(document)});
    // Over the limit, the entry at the back, unused longest, is dropped.
    if (kept_.size() > kKeptDocuments) kept_.pop_back();
  }

 private:
  std::mutex mutex_;
  std::list<Kept> kept_;
};

DocumentCache& cache() {
  static DocumentCache instance;
  return instance;
}

}  // namespace

std::shared_ptr<const IniDocument> read_document(const std::filesystem::path& path) {
  const auto read_at = std::chrono::system_clock::now();
  const std::optional<Identity> before = identity_of(path);
  if (before) {
    if (auto document = cache().find(path, *before)) return document;
  }
  const auto bytes = fs::read_file(path);
  // A file that cannot be read gives an empty UTF-8 document, which is not cached.
  if (!bytes) return std::make_shared<const IniDocument>(Encoding::Utf8);
  auto document = std::make_shared<const IniDocument>(*bytes);
  // Kept only when the file stood still while it was read, and long enough
  // before it for its times to tell a later change.
  if (before && identity_of(path) == before && settled(*before, read_at)) cache().keep(path, *before, document);
  return document;
}

}  // namespace tolmira::profile
