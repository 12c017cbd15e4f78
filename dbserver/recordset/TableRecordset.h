#pragma once
// What every recordset class of a table has: its table, its data source,
// its key and the number of columns it binds.
#include <span>
#include <string>
#include <string_view>

#include "dbserver/recordset/Recordset.h"

struct TableInfo {
  std::wstring_view table;    // the table (or stored query) Open selects from
  std::wstring_view connect;  // GetDefaultConnect
  std::span<const std::wstring_view> key;
  int fields;  // bound columns
  bool readOnly = false;
};

class TableRecordset : public Recordset {
 public:
  std::wstring GetDefaultConnect() const override { return std::wstring(info_.connect); }
  std::wstring GetDefaultSQL() const override { return std::wstring(info_.table); }

 protected:
  TableRecordset(DbConnection* database, const TableInfo& info) : Recordset(database), info_(info) {
    m_nFields = info.fields;
  }
  std::span<const std::wstring_view> KeyColumns() const override { return info_.key; }
  bool IsUpdatable() const override { return !info_.readOnly; }

 private:
  const TableInfo& info_;
};
