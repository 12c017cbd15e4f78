/*
 * Keeps a whole result in memory. Open turns DoFieldExchange into column bindings and builds or
 * takes the SELECT. Run adds the filter and sort, reads every row as text and loads the current
 * row into the members, and moving steps an index over rows_, skipping rows marked deleted. AddNew
 * and Edit take a snapshot of the members and NULL marks, which Update compares against to choose
 * the columns it writes. Update and Delete find the row through KeyCondition, and small
 * FieldExchange classes walk DoFieldExchange to bind, collect or reset the members.
 */
#include "dbserver/recordset/Recordset.h"

#include <algorithm>
#include <string>
#include <utility>

#include "dbserver/recordset/DbConnection.h"
#include "platform/odbc/error.h"
#include "platform/odbc/result/result_reader.h"
#include "platform/odbc/statement/value_text.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;
namespace text = tolmira::text;
using tolmira::time::DateTime;

namespace {

// A column name as it is written in a statement: keywords in double quotes.
std::wstring SqlName(std::wstring_view column) {
  // Only ORDER is quoted: "order" becomes "\"ORDER\"", and any other name is used as written.
  if (text::iequals(column, L"ORDER")) return L"\"" + text::to_upper(column) + L"\"";
  return std::wstring(column);
}

[[noreturn]] void Fail(const char* sqlstate, std::wstring message) { throw odbc::Error(sqlstate, std::move(message)); }

odbc::Value DateValue(const DateTime& when) { return odbc::Value(when.to_sql()); }

// A key cell as the parameter that finds its row: the value that its member
// held when it was read.
odbc::Value KeyValue(const odbc::ColumnBinding& field, const odbc::Cell& cell) {
  // Turns the text cell that was read back into a typed parameter, so a number key is compared
  // with a number and a date goes through DateTime to its SQL form.
  switch (field.type) {
    case odbc::BufferType::int32:
    case odbc::BufferType::flag:
      return odbc::Value(odbc::cell_int32(field.column, cell));
    case odbc::BufferType::date_time:
      return DateValue(DateTime::from_sql(*odbc::cell_timestamp(field.column, cell)));
    default:  // a text: the recordset binds no other kind
      return odbc::Value(cell);
  }
}

// The text form in which a driver returns a value, for the rows kept.
std::optional<std::wstring> CellText(const odbc::Value& value) {
  // Keeps rows_ in the same text form after an Update: an int32 value 42 becomes L"42", and an
  // empty Value becomes NULL.
  return std::visit(
      [](const auto& v) -> std::optional<std::wstring> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return std::nullopt;
        } else if constexpr (std::is_same_v<T, std::wstring>) {
          return v;
        } else if constexpr (std::is_same_v<T, odbc::Timestamp>) {
          return odbc::format_timestamp(v);
        } else {
          return std::to_wstring(v);
        }
      },
      value.variant());
}

// The bound columns as the result reader binds them to the members.
class BindExchange final : public FieldExchange {
 public:
  // Each binding holds the member's address (FieldIndex matches on it), so the bindings are only
  // valid for this recordset object.
  explicit BindExchange(std::vector<odbc::ColumnBinding>& bindings) : bindings_(bindings) {}
  void Text(std::wstring_view column, std::wstring& member) override {
    bindings_.push_back(odbc::ColumnBinding::text(column, member));
  }
  void Long(std::wstring_view column, std::int32_t& member) override {
    bindings_.push_back(odbc::ColumnBinding::int32(column, member));
  }
  void Bool(std::wstring_view column, BOOL& member) override {
    bindings_.push_back(odbc::ColumnBinding::flag(column, member));
  }
  void Date(std::wstring_view column, DateTime& member) override {
    bindings_.push_back(odbc::ColumnBinding::date_time(column, member));
  }

 private:
  std::vector<odbc::ColumnBinding>& bindings_;
};

// The members as statement values (flags as 0 or 1, kPseudoNull kept).
class CollectExchange final : public FieldExchange {
 public:
  explicit CollectExchange(std::vector<odbc::Value>& values) : values_(values) {}
  void Text(std::wstring_view, std::wstring& member) override { values_.emplace_back(member); }
  void Long(std::wstring_view, std::int32_t& member) override { values_.emplace_back(member); }
  void Bool(std::wstring_view, BOOL& member) override {
    // kPseudoNull passes through unchanged, so a flag left alone after AddNew still equals its
    // base and is not inserted. Any other non-zero value is collected as 1.
    values_.emplace_back(member == Recordset::kPseudoNull ? member : std::int32_t{member != 0 ? 1 : 0});
  }
  void Date(std::wstring_view, DateTime& member) override { values_.emplace_back(DateValue(member)); }

 private:
  std::vector<odbc::Value>& values_;
};

// Gives members their "not set" value: all of them, or the one at `only`.
class PseudoNullExchange final : public FieldExchange {
 public:
  explicit PseudoNullExchange(std::optional<std::size_t> only = std::nullopt) : only_(only) {}
  void Text(std::wstring_view, std::wstring& member) override {
    if (Selected()) member.clear();
  }
  void Long(std::wstring_view, std::int32_t& member) override {
    if (Selected()) member = Recordset::kPseudoNull;
  }
  void Bool(std::wstring_view, BOOL& member) override {
    if (Selected()) member = Recordset::kPseudoNull;
  }
  void Date(std::wstring_view, DateTime& member) override {
    if (Selected()) member = DateTime::null();
  }

 private:
  // With `only` set, the counter advances on every call, so only the member at that binding
  // position is reset; with only = 2, the third call resets.
  bool Selected() { return !only_ || *only_ == index_++; }
  std::optional<std::size_t> only_;
  std::size_t index_ = 0;
};

}  // namespace

Recordset::Recordset(DbConnection* database) : database_(database) {
  if (database_ != nullptr) database_->Attach(this);
}

Recordset::~Recordset() {
  if (database_ != nullptr) database_->Detach(this);
}

// Detach must happen while database_ still points at the connection; once it is cleared,
// LiveDatabase fails and the destructor does not detach again.
void Recordset::DetachFromConnection() noexcept {
  Close();
  if (database_ != nullptr) database_->Detach(this);
  database_ = nullptr;
}

DbConnection& Recordset::LiveDatabase() const {
  // Covers both a recordset that was detached and one whose connection was closed.
  if (database_ == nullptr || !database_->IsOpen()) {
    Fail(odbc::sqlstate::kNoConnection, L"The recordset's database connection has been closed");
  }
  return *database_;
}

void Recordset::SetFilter(std::wstring filter, std::vector<odbc::Value> parameters) {
  // Takes effect only at the next Open or Requery, because Run reads the filter then.
  m_strFilter = std::move(filter);
  m_filterParameters = std::move(parameters);
}

std::vector<odbc::ColumnBinding> Recordset::DescribeFields() {
  std::vector<odbc::ColumnBinding> bindings;
  BindExchange bind(bindings);
  DoFieldExchange(bind);
  return bindings;
}

void Recordset::Open(OpenType type, std::wstring_view sql, unsigned options,
                     const std::vector<odbc::Value>& sqlParameters) {
  // Checked before Close, so a detached recordset fails without first losing its rows.
  LiveDatabase();
  Close();
  fields_ = DescribeFields();
  // For example, fields CLMACADD and CLNAME on table CLIENTS give "SELECT CLMACADD, CLNAME FROM
  // CLIENTS".
  sql_ = sql.empty() ? TableSelect() : std::wstring(sql);
  sqlParameters_ = sqlParameters;
  readOnly_ = (options & readOnly) != 0;
  (void)type;  // every kind reads the rows at once
  Run();
}

std::wstring Recordset::TableSelect() const {
  // A class without bindings or a table, such as CPlainRecordset, must always be given a
  // statement.
  if (fields_.empty() || GetDefaultSQL().empty()) {
    Fail("HY000", L"A recordset without bound columns or table needs a statement of its own");
  }
  std::wstring sql = L"SELECT ";
  for (std::size_t i = 0; i < fields_.size(); ++i) sql += (i == 0 ? L"" : L", ") + SqlName(fields_[i].column);
  return sql + L" FROM " + GetDefaultSQL();
}

void Recordset::Requery() {
  LiveDatabase();
  if (!open_) Fail(odbc::sqlstate::kNoCurrentRow, L"The recordset is not open");
  Run();
}

void Recordset::Run() {
  // The statement is rebuilt from sql_ each time, so a filter or sort changed since Open applies.
  // The sqlParameters_ come first, matching the order of their markers: the filter "GROUP1 = ?"
  // with sort "CLNAME" gives "... WHERE GROUP1 = ? ORDER BY CLNAME".
  std::wstring statement = sql_;
  std::vector<odbc::Value> parameters = sqlParameters_;
  if (!m_strFilter.empty()) {
    statement += L" WHERE " + m_strFilter;
    parameters.insert(parameters.end(), m_filterParameters.begin(), m_filterParameters.end());
  }
  if (!m_strSort.empty()) statement += L" ORDER BY " + m_strSort;

  // State is cleared before the statement runs, so a failing statement leaves the recordset closed
  // rather than holding stale rows.
  open_ = false;
  mode_ = Mode::none;
  rows_.clear();
  deleted_.clear();
  odbc::ResultReader result(LiveDatabase().GetConnection(), statement, parameters);
  // Only the first fields_.size() columns are kept, which is how further columns are ignored; a
  // class that binds nothing keeps them all.
  rows_ = result.read_rows(fields_.empty() ? result.column_count() : fields_.size());
  deleted_.assign(rows_.size(), false);
  // Every column starts as NULL, so IsFieldNull is true for an empty result.
  nulls_.assign(fields_.size(), true);
  position_ = 0;
  open_ = true;
  if (!rows_.empty()) {
    try {
      LoadCurrentRow();
    } catch (...) {
      // A row that cannot be loaded into the members leaves the recordset closed instead of open
      // with stale members.
      Close();
      throw;
    }
  }
}

void Recordset::Close() noexcept {
  // sql_ and fields_ stay, but Requery still refuses to run until the next Open because open_ is
  // false.
  open_ = false;
  mode_ = Mode::none;
  rows_.clear();
  deleted_.clear();
  position_ = 0;
}

bool Recordset::IsOpen() const { return open_; }

bool Recordset::IsEOF() const { return !open_ || position_ >= rows_.size(); }

// True only when no row remains after deletions; it does not mean the cursor is before the first
// row.
bool Recordset::IsBOF() const { return GetRecordCount() == 0; }

long Recordset::GetRecordCount() const {
  if (!open_) return 0;
  return static_cast<long>(std::count(deleted_.begin(), deleted_.end(), false));
}

const odbc::Row* Recordset::CurrentRow() const {
  return IsEOF() ? nullptr : &rows_[position_];
}

void Recordset::RequireCurrentRow() const {
  LiveDatabase();
  // After Delete the position stays on the deleted row, so Edit or Delete fails until the cursor
  // moves.
  if (IsEOF() || deleted_[position_]) Fail(odbc::sqlstate::kNoCurrentRow, L"The recordset has no current row");
}

void Recordset::LoadCurrentRow() {
  if (fields_.empty()) return;
  // read_row writes the cells into the bound members and reports which of them were NULL.
  const std::vector<odbc::CellState> cells = odbc::read_row(fields_, rows_[position_]);
  for (std::size_t i = 0; i < cells.size(); ++i) nulls_[i] = cells[i] == odbc::CellState::null;
}

void Recordset::SkipDeleted() {
  while (position_ < rows_.size() && deleted_[position_]) ++position_;
  if (position_ < rows_.size()) LoadCurrentRow();
}

void Recordset::MoveNext() {
  LiveDatabase();
  // Calling MoveNext at the end throws, so loops must test IsEOF first.
  if (IsEOF()) Fail(odbc::sqlstate::kNoCurrentRow, L"Moved past the end of the recordset");
  mode_ = Mode::none;
  ++position_;
  SkipDeleted();
}

void Recordset::MoveFirst() {
  LiveDatabase();
  if (!open_) Fail(odbc::sqlstate::kNoCurrentRow, L"The recordset is not open");
  mode_ = Mode::none;
  position_ = 0;
  SkipDeleted();
}

void Recordset::MoveLast() {
  MoveFirst();
  // MoveFirst does the checks and the reset. If every row is deleted, last stays rows_.size() and
  // the position MoveFirst left, past the end, stands.
  std::size_t last = rows_.size();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!deleted_[i]) last = i;
  }
  if (last < rows_.size() && last != position_) {
    position_ = last;
    LoadCurrentRow();
  }
}

bool Recordset::CanUpdate() const {
  return open_ && database_ != nullptr && !readOnly_ && IsUpdatable() && !fields_.empty() && !GetDefaultSQL().empty();
}

bool Recordset::CanAppend() const { return CanUpdate(); }

std::vector<odbc::Value> Recordset::MemberValues() {
  std::vector<odbc::Value> values;
  CollectExchange collect(values);
  DoFieldExchange(collect);
  // Catches a DoFieldExchange that binds a different number of columns than at Open, which would
  // misalign every index.
  if (values.size() != fields_.size()) Fail("HY000", L"The recordset's bound columns changed after it was opened");
  return values;
}

std::size_t Recordset::FieldIndex(const void* member) const {
  const auto found = std::find_if(fields_.begin(), fields_.end(),
                                  [&](const odbc::ColumnBinding& field) { return field.buffer == member; });
  if (found == fields_.end()) Fail("HY000", L"The member is not a bound column of the open recordset");
  return static_cast<std::size_t>(found - fields_.begin());
}

bool Recordset::IsFieldNull(const void* member) const { return nulls_[FieldIndex(member)]; }

void Recordset::SetFieldNull(void* member, bool isNull) {
  const std::size_t index = FieldIndex(member);
  nulls_[index] = isNull;
  if (isNull) {
    // Resets only that member, leaving the caller's other values as they are.
    PseudoNullExchange reset(index);
    DoFieldExchange(reset);
  }
}

bool Recordset::IsFieldDirty(const void* member) {
  if (mode_ == Mode::none) return false;
  const std::size_t index = FieldIndex(member);
  // Dirty when either the NULL mark or the collected value differs from the snapshot.
  return nulls_[index] != baseNulls_[index] || !(MemberValues()[index].variant() == baseValues_[index].variant());
}

void Recordset::AddNew() {
  LiveDatabase();
  if (!CanAppend()) Fail("HY000", L"The recordset cannot add rows");
  // The snapshot is taken after the reset, so a member the caller leaves alone equals its base and
  // stays out of the INSERT.
  PseudoNullExchange reset;
  DoFieldExchange(reset);
  nulls_.assign(fields_.size(), true);
  baseValues_ = MemberValues();
  baseNulls_ = nulls_;
  mode_ = Mode::add;
}

void Recordset::Edit() {
  RequireCurrentRow();
  if (!CanUpdate()) Fail("HY000", L"The recordset cannot be updated");
  baseValues_ = MemberValues();
  baseNulls_ = nulls_;
  mode_ = Mode::edit;
}

void Recordset::CancelUpdate() {
  mode_ = Mode::none;
  // Reloading the current row undoes the caller's member changes. When at the end, the members
  // keep what they hold.
  if (!IsEOF()) LoadCurrentRow();
}

std::wstring Recordset::KeyCondition(std::vector<odbc::Value>& parameters) const {
  // Key names are matched case-insensitively. For key NAME, a cell "r1" gives "NAME = ?" with one
  // parameter, while a NULL cell gives "NAME IS NULL" with none.
  const std::span<const std::wstring_view> keys = KeyColumns();
  std::vector<std::size_t> columns;
  for (std::wstring_view key : keys) {
    const auto found = std::find_if(fields_.begin(), fields_.end(),
                                    [&](const odbc::ColumnBinding& field) { return text::iequals(field.column, key); });
    if (found == fields_.end()) Fail(odbc::sqlstate::kNoSuchColumn, L"The recordset does not bind its key column");
    columns.push_back(static_cast<std::size_t>(found - fields_.begin()));
  }
  if (keys.empty()) {
    // With no key, every bound column takes part, including dates and flags.
    for (std::size_t i = 0; i < fields_.size(); ++i) columns.push_back(i);
  }
  const odbc::Row& row = rows_[position_];
  std::wstring condition;
  for (std::size_t column : columns) {
    if (!condition.empty()) condition += L" AND ";
    const odbc::ColumnBinding& field = fields_[column];
    if (!row[column]) {
      condition += SqlName(field.column) + L" IS NULL";
      continue;
    }
    condition += SqlName(field.column) + L" = ?";
    parameters.push_back(KeyValue(field, row[column]));
  }
  return condition;
}

void Recordset::Update() {
  LiveDatabase();
  if (mode_ == Mode::none) Fail("HY010", L"Update without AddNew or Edit");
  const std::vector<odbc::Value> values = MemberValues();
  std::vector<std::size_t> written;
  std::vector<odbc::Value> parameters;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // For example, after Edit m_MEM goes from 64 to 128 and is written. A member marked with
    // SetFieldNull is written as NULL, and one whose mark was taken off with SetFieldNull(false)
    // is written even if its value is the same.
    const bool changed = !(values[i].variant() == baseValues_[i].variant());
    if (nulls_[i] && !baseNulls_[i]) {
      written.push_back(i);
      parameters.emplace_back();
    } else if (changed || (!nulls_[i] && baseNulls_[i])) {
      written.push_back(i);
      parameters.push_back(values[i]);
    }
  }
  DbConnection& database = LiveDatabase();
  if (mode_ == Mode::add) {
    std::wstring columns, markers;
    for (std::size_t i : written) {
      columns += (columns.empty() ? L"" : L", ") + SqlName(fields_[i].column);
      markers += markers.empty() ? L"?" : L", ?";
    }
    // When nothing was set, the row takes only the table's defaults.
    database.ExecuteSQL(written.empty()
                            ? L"INSERT INTO " + GetDefaultSQL() + L" DEFAULT VALUES"
                            : L"INSERT INTO " + GetDefaultSQL() + L" (" + columns + L") VALUES (" + markers + L")",
                        parameters);
    mode_ = Mode::none;
    // The inserted row is not added to rows_, so it appears only after Requery; the members go
    // back to the row under the cursor.
    if (!IsEOF()) LoadCurrentRow();
    return;
  }
  if (!written.empty()) {
    std::wstring assignments;
    for (std::size_t i : written)
      assignments += (assignments.empty() ? L"" : L", ") + SqlName(fields_[i].column) + L" = ?";
    // The key parameters are appended after the SET values, matching the order of the markers.
    const std::wstring condition = KeyCondition(parameters);
    if (database.ExecuteSQL(L"UPDATE " + GetDefaultSQL() + L" SET " + assignments + L" WHERE " + condition,
                            parameters) == 0) {
      Fail("HY000", L"No row was changed: the row is no longer in the table");
    }
    for (std::size_t n = 0; n < written.size(); ++n) {
      const std::size_t i = written[n];
      // The cached row is updated so later key lookups and reloads see the new values, such as a
      // renamed key.
      rows_[position_][i] = CellText(parameters[n]);
      nulls_[i] = !rows_[position_][i].has_value();
    }
  }
  mode_ = Mode::none;
}

void Recordset::Delete() {
  RequireCurrentRow();
  if (!CanUpdate()) Fail("HY000", L"The recordset cannot delete rows");
  std::vector<odbc::Value> parameters;
  const std::wstring condition = KeyCondition(parameters);
  if (LiveDatabase().ExecuteSQL(L"DELETE FROM " + GetDefaultSQL() + L" WHERE " + condition, parameters) == 0) {
    Fail("HY000", L"No row was deleted: the row is no longer in the table");
  }
  // The row stays under the cursor but is counted out of GetRecordCount and skipped by the moves.
  deleted_[position_] = true;
  mode_ = Mode::none;
}
