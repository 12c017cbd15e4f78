#pragma once
// A recordset of one table whose row record's fields are named by a column
// list (common/tables): the default SELECT names the list's columns in its
// order and each column is bound to its field, a text to its column's width.
//
//   inline constexpr auto kSubnetFields = std::make_tuple(Field{subnet::SUBNET, &SubnetRow::SUBNET}, ...);
//   using CNTSubnetRecordset = CNTListedRecordset<SubnetRow, kSubnetFields, subnet::kTable>;
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "common/tables/table_column.h"
#include "services/dbif/database/NTTableRecordset.h"

template <class RowRecord, const auto& Fields, const std::wstring_view& Table>
class CNTListedRecordset : public CNTTableRecordset {
 public:
  using Row = RowRecord;
  // The columns of the default SELECT, in order, with their fields.
  static constexpr const auto& kFields = Fields;

  explicit CNTListedRecordset(CNTDatabase* database)
      : CNTTableRecordset(database),
        m_select(L"Select " + tolmira::tables::column_list(Fields, L",") + L" from " + std::wstring(Table)) {
    m_nFields = std::tuple_size_v<std::remove_cvref_t<decltype(Fields)>>;
  }

  Row m_rec;

 protected:
  std::wstring_view DefaultSelect() const override { return m_select; }
  void BindFields() override { BindRecord(Fields, m_rec); }

 private:
  std::wstring m_select;
};
