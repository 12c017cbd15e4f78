#pragma once
// Statements kept prepared on a connection, found again by their SQL text,
// so that a statement run many times with new values is prepared once: the
// engine parses it and the driver reads its columns' descriptions once per
// connection instead of once per run.
//
// A KeptStatement lends one of them to its holder until it goes; the
// cursor is closed then and the statement waits for the next run of the same
// text. A text whose kept statement is lent already (the same SELECT inside
// a walk over its own rows) gets a statement of its own, freed after use. A
// run that failed is not kept: its text is prepared again next time, so a
// statement that a lost connection or a changed table has spoilt is not
// used again. Disconnecting frees them all, so a connection made again
// prepares each text again.
//
// At most kKeptStatements texts are kept per connection; beyond that the one
// unused longest is freed. Used by the connection's one thread at a time; a
// KeptStatement never outlives its connection.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/odbc/statement/statement.h"

namespace tolmira::odbc {

inline constexpr std::size_t kKeptStatements = 64;

class KeptStatements;

class KeptStatement {
 public:
  KeptStatement(KeptStatement&& other) noexcept;
  KeptStatement& operator=(KeptStatement&&) = delete;
  KeptStatement(const KeptStatement&) = delete;
  KeptStatement& operator=(const KeptStatement&) = delete;
  ~KeptStatement();

  Statement& operator*() const { return *statement_; }
  Statement* operator->() const { return statement_; }

  // The run failed: the statement is freed when it is given back.
  void discard() noexcept { discarded_ = true; }

  struct Entry;

 private:
  friend class KeptStatements;
  KeptStatement(KeptStatements* owner, std::shared_ptr<Entry> entry, std::unique_ptr<Statement> own);

  KeptStatements* owner_;
  std::shared_ptr<Entry> entry_;     // the kept statement lent, or null
  std::unique_ptr<Statement> own_;   // a statement of its own when the kept one is lent
  Statement* statement_;
  bool discarded_ = false;
};

class KeptStatements {
 public:
  KeptStatements();
  ~KeptStatements();
  KeptStatements(const KeptStatements&) = delete;
  KeptStatements& operator=(const KeptStatements&) = delete;

  // The statement of this text, prepared on the connection now or before;
  // throws odbc::Error when it cannot be prepared.
  KeptStatement lend(Connection& connection, std::wstring_view sql);
  // Frees every kept statement (those lent out are freed when given back).
  void clear() noexcept;
  // The number of texts kept.
  std::size_t size() const { return entries_.size(); }

 private:
  friend class KeptStatement;
  void give_back(const std::shared_ptr<KeptStatement::Entry>& entry, bool discarded) noexcept;
  void make_room();

  std::unordered_map<std::wstring, std::shared_ptr<KeptStatement::Entry>> entries_;
  std::uint64_t clock_ = 0;  // counts the loans, to find the entry unused longest
};

}  // namespace tolmira::odbc
