#pragma once
// A recordset on a statement of the caller's own, without bound members:
// every result column is read by its position, as text. Read only.
//
//   CPlainRecordset set(db);
//   set.Open(Recordset::OpenType::snapshot, L"SELECT DISTINCT GROUP1 FROM CLIENTS", Recordset::readOnly);
//   for (; !set.IsEOF(); set.MoveNext()) use(set.GetFieldValue(0));
#include <cstddef>
#include <string>

#include "dbserver/recordset/Recordset.h"

class CPlainRecordset : public Recordset {
 public:
  explicit CPlainRecordset(DbConnection* database = nullptr) : Recordset(database) {}

  // The columns of the result; 0 when there is no current row.
  std::size_t GetODBCFieldCount() const;
  // The column at `index` (from 0) of the current row; NULL reads as an
  // empty text, numbers and flags in the driver's text form. Throws
  // odbc::Error when there is no current row or no such column.
  std::wstring GetFieldValue(std::size_t index) const;
  bool IsFieldNullAt(std::size_t index) const;

  std::wstring GetDefaultConnect() const override { return {}; }
  std::wstring GetDefaultSQL() const override { return {}; }
  void DoFieldExchange(FieldExchange&) override {}

 protected:
  bool IsUpdatable() const override { return false; }

 private:
  const std::optional<std::wstring>& Cell(std::size_t index) const;
};
