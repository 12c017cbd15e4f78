#pragma once
// The base of the server's recordset classes: one table bound to public
// members, read with a filter and a sort, and changed row by row.
//
// A class binds its columns in DoFieldExchange, in binding order, one call of
// the FieldExchange per column. Open selects those columns from the class's
// table (GetDefaultSQL), or runs a full SELECT given by the caller, which must
// deliver the bound columns in binding order (columns are bound by position;
// further columns are ignored). A non-empty m_strFilter is appended after
// " WHERE " and a non-empty m_strSort after " ORDER BY "; every value in the
// filter is a `?` marker whose value is in m_filterParameters.
//
// Open reads the whole result, closes the statement and puts the first row
// into the members, so a recordset holds no statement between calls. A NULL
// text reads as an empty text, a NULL number or flag as 0 and a NULL date as a
// null DateTime; IsFieldNull tells NULL apart.
//
// Changes go to the class's table at once:
// - AddNew sets every member to its "not set" value (kPseudoNull for numbers
//   and flags, an empty text, a null date); Update then inserts only the
//   columns whose members the caller set. The other columns stay NULL (or
//   take the database's default, such as an identity number).
// - Edit remembers the row; Update writes the columns whose members changed,
//   and NULL for those marked with SetFieldNull, to the row found by the
//   class's key columns (by every bound column when it has no key).
// - Delete removes the current row by its key; moving on skips it.
//
// Every failure throws odbc::Error. A recordset whose connection has been
// closed is detached (see DbConnection) and refuses every use.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/tables/table_column.h"
#include "platform/base/win_types.h"
#include "platform/odbc/result/column_binding.h"
#include "platform/odbc/statement/value.h"
#include "platform/time/datetime.h"

class DbConnection;

// A WHERE condition with `?` markers and the values that go into them.
struct SqlCondition {
  std::wstring text;
  std::vector<tolmira::odbc::Value> parameters;
};

// The columns that a recordset class binds, in binding order.
class FieldExchange {
 public:
  virtual void Text(std::wstring_view column, std::wstring& member) = 0;
  virtual void Long(std::wstring_view column, std::int32_t& member) = 0;
  virtual void Bool(std::wstring_view column, BOOL& member) = 0;
  virtual void Date(std::wstring_view column, tolmira::time::DateTime& member) = 0;

 protected:
  ~FieldExchange() = default;
};

// Binds each field of a column list (common/tables) of the record: a flag
// column with Bool, any other number with Long.
template <class Fields, class Record>
void ExchangeFields(FieldExchange& fx, const Fields& fields, Record& record) {
  tolmira::tables::for_each_field(fields, [&](const auto& field) {
    auto& member = record.*field.member;
    using Member = std::remove_reference_t<decltype(member)>;
    if constexpr (std::is_same_v<Member, std::wstring>) {
      fx.Text(field.column.name, member);
    } else if constexpr (std::is_same_v<Member, tolmira::time::DateTime>) {
      fx.Date(field.column.name, member);
    } else if (field.column.kind == tolmira::tables::ColumnKind::flag) {
      fx.Bool(field.column.name, member);
    } else {
      fx.Long(field.column.name, member);
    }
  });
}

class Recordset {
 public:
  // snapshot and dynaset read the same way here; forwardOnly only moves on.
  enum class OpenType { useDefault, snapshot, dynaset, forwardOnly };
  enum Options : unsigned { none = 0, readOnly = 1 };

  // The "not set" value of a number or flag member after AddNew.
  static constexpr std::int32_t kPseudoNull = std::numeric_limits<std::int32_t>::min();

  // The recordset belongs to `database` (nullptr: none, every open fails).
  explicit Recordset(DbConnection* database);
  virtual ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  std::wstring m_strFilter;
  std::vector<tolmira::odbc::Value> m_filterParameters;
  std::wstring m_strSort;
  // The number of bound columns; three classes switch to their
  // single-column mode when it is 1.
  int m_nFields = 0;
  OpenType m_nDefaultType = OpenType::snapshot;

  void SetFilter(std::wstring filter, std::vector<tolmira::odbc::Value> parameters = {});
  void SetFilter(const SqlCondition& condition) { SetFilter(condition.text, condition.parameters); }

  // Closes first when open. `sqlParameters` are the values of `?` markers
  // in `sql`; they come before the filter's.
  void Open(OpenType type = OpenType::useDefault, std::wstring_view sql = {}, unsigned options = none,
            const std::vector<tolmira::odbc::Value>& sqlParameters = {});
  // Runs the open statement again (with the filter and sort of now).
  void Requery();
  void Close() noexcept;
  bool IsOpen() const;

  // No current row: after the last one, in an empty result, or not open.
  bool IsEOF() const;
  bool IsBOF() const;
  void MoveNext();
  void MoveFirst();
  void MoveLast();
  // Rows read, without the deleted ones.
  long GetRecordCount() const;

  bool CanUpdate() const;
  bool CanAppend() const;
  void AddNew();
  void Edit();
  void Update();
  void CancelUpdate();
  void Delete();

  // `member` is one of this recordset's bound members.
  bool IsFieldNull(const void* member) const;
  // Marks the member's column NULL for Update (and gives the member its "not
  // set" value), or, with false, makes Update write the member as it is.
  void SetFieldNull(void* member, bool isNull = true);
  // The member differs from its value at Edit or AddNew.
  bool IsFieldDirty(const void* member);

  DbConnection* GetDatabase() const { return database_; }

  // The data source a connection of its own would use (never opened: every
  // recordset is constructed on an open connection).
  virtual std::wstring GetDefaultConnect() const = 0;
  // The table; the statement that Open builds selects from it.
  virtual std::wstring GetDefaultSQL() const = 0;
  virtual void DoFieldExchange(FieldExchange& fx) = 0;

 protected:
  // The columns that find a row for Edit and Delete; empty: every bound column.
  virtual std::span<const std::wstring_view> KeyColumns() const { return {}; }
  // Read-only recordsets (a stored query, the single-column mode) say false.
  virtual bool IsUpdatable() const { return true; }

  // The cells of the current row, as text (nullopt for NULL); nullptr when
  // there is none. A class that binds nothing receives every result column.
  const tolmira::odbc::Row* CurrentRow() const;

 private:
  friend class DbConnection;

  enum class Mode { none, edit, add };

  void DetachFromConnection() noexcept;
  DbConnection& LiveDatabase() const;
  void Run();
  void RequireCurrentRow() const;
  void LoadCurrentRow();
  void SkipDeleted();
  std::vector<tolmira::odbc::ColumnBinding> DescribeFields();
  // SELECT of every bound column FROM the table.
  std::wstring TableSelect() const;
  std::vector<tolmira::odbc::Value> MemberValues();
  std::size_t FieldIndex(const void* member) const;
  std::wstring KeyCondition(std::vector<tolmira::odbc::Value>& parameters) const;

  DbConnection* database_;
  bool open_ = false;
  bool readOnly_ = false;
  std::wstring sql_;
  std::vector<tolmira::odbc::Value> sqlParameters_;
  std::vector<tolmira::odbc::ColumnBinding> fields_;
  std::vector<tolmira::odbc::Row> rows_;
  std::vector<bool> deleted_;
  std::size_t position_ = 0;
  std::vector<bool> nulls_;
  Mode mode_ = Mode::none;
  std::vector<tolmira::odbc::Value> baseValues_;
  std::vector<bool> baseNulls_;
};

// Closes a recordset when the scope ends, for one that outlives the scope.
class CloseOnExit {
 public:
  explicit CloseOnExit(Recordset& recordset) : recordset_(recordset) {}
  ~CloseOnExit() { recordset_.Close(); }
  CloseOnExit(const CloseOnExit&) = delete;
  CloseOnExit& operator=(const CloseOnExit&) = delete;

 private:
  Recordset& recordset_;
};
