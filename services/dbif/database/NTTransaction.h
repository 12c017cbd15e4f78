#pragma once
// A transaction on a database that several statements share, so that they
// count together or not at all: rolled back unless committed, also when a
// step fails or the process dies between two of them.
#include "services/dbif/database/NTDatabase.h"

class CNTTransaction {
 public:
  explicit CNTTransaction(CNTDatabase& database) : m_database(database), m_open(database.BeginTrans() == 1) {}
  ~CNTTransaction() {
    if (m_open) m_database.Rollback();
  }
  CNTTransaction(const CNTTransaction&) = delete;
  CNTTransaction& operator=(const CNTTransaction&) = delete;

  // Whether the transaction began; the database's text says why not.
  bool IsOpen() const { return m_open; }
  // 1 or 0, as CNTDatabase::CommitTrans.
  int Commit() {
    m_open = false;
    return m_database.CommitTrans();
  }

 private:
  CNTDatabase& m_database;
  bool m_open;
};
