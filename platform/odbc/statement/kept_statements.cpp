/*
 * Keeps one prepared Statement per SQL text in a map, lends each out through a KeptStatement
 * handle and takes it back when the handle is destroyed. An Entry is shared between the map and
 * the handle, so an entry erased from the map while it is lent lives on until the handle gives it
 * back. A text whose kept statement is already lent gets a fresh Statement owned by the handle
 * alone. A counter stamped on each loan lets make_room evict the entry that was lent least
 * recently among those not out.
 */
#include "platform/odbc/statement/kept_statements.h"

#include <utility>

namespace tolmira::odbc {

struct KeptStatement::Entry {
  std::wstring sql;
  std::unique_ptr<Statement> statement;
  // Set while a KeptStatement holds the entry; a lent entry is neither evicted nor lent a second
  // time.
  bool lent = false;
  std::uint64_t last_lent = 0;
};

KeptStatement::KeptStatement(KeptStatements* owner, std::shared_ptr<Entry> entry, std::unique_ptr<Statement> own)
    : owner_(owner), entry_(std::move(entry)), own_(std::move(own)),
      statement_(entry_ ? entry_->statement.get() : own_.get()) {}

KeptStatement::KeptStatement(KeptStatement&& other) noexcept
    : owner_(other.owner_), entry_(std::move(other.entry_)), own_(std::move(other.own_)),
      statement_(other.statement_), discarded_(other.discarded_) {
  // The moved-from handle, with a null statement_, does nothing in its destructor, so the
  // statement is closed and given back only once.
  other.statement_ = nullptr;
}

KeptStatement::~KeptStatement() {
  if (statement_ == nullptr) return;
  // The cursor is closed before the entry is given back, so the next loan can run the statement
  // again.
  statement_->close();
  // A statement of its own has no entry and is freed along with own_.
  if (entry_) owner_->give_back(entry_, discarded_);
}

KeptStatements::KeptStatements() = default;

KeptStatements::~KeptStatements() { clear(); }

KeptStatement KeptStatements::lend(Connection& connection, std::wstring_view sql) {
  const auto found = entries_.find(std::wstring(sql));
  if (found != entries_.end()) {
    KeptStatement::Entry& entry = *found->second;
    // The kept statement is in use, for example by the same SELECT inside a walk over its own
    // rows, so this loan prepares a statement of its own and nothing is kept.
    if (entry.lent) return KeptStatement(this, nullptr, std::make_unique<Statement>(connection, sql));
    entry.lent = true;
    entry.last_lent = ++clock_;
    return KeptStatement(this, found->second, nullptr);
  }
  auto entry = std::make_shared<KeptStatement::Entry>();
  entry->sql = sql;
  // Prepared before it is inserted, so a text that fails to prepare throws and leaves no entry.
  entry->statement = std::make_unique<Statement>(connection, sql);
  entry->lent = true;
  entry->last_lent = ++clock_;
  // Room is made before the insertion, so the new entry cannot evict itself.
  make_room();
  entries_.emplace(entry->sql, entry);
  return KeptStatement(this, std::move(entry), nullptr);
}

void KeptStatements::make_room() {
  while (entries_.size() >= kKeptStatements) {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (!it->second->lent && (oldest == entries_.end() || it->second->last_lent < oldest->second->last_lent)) {
        oldest = it;
      }
    }
    // The map may grow past kKeptStatements here; the next new text trims it again once entries
    // are given back.
    if (oldest == entries_.end()) return;  // all lent out: keep one more for a while
    entries_.erase(oldest);
  }
}

void KeptStatements::give_back(const std::shared_ptr<KeptStatement::Entry>& entry, bool discarded) noexcept {
  entry->lent = false;
  // A good run leaves the entry in the map for the next loan.
  if (!discarded) return;
  const auto found = entries_.find(entry->sql);
  // Erased only if the map still holds this very entry, since it may have been evicted and
  // replaced by a new entry for the same text.
  if (found != entries_.end() && found->second == entry) entries_.erase(found);
}

// Lent entries live on through the handles' shared_ptr; when given back they are no longer found
// in the map, so nothing more is erased.
void KeptStatements::clear() noexcept { entries_.clear(); }

}  // namespace tolmira::odbc
