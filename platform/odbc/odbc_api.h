#pragma once
// Internal helpers around the ODBC C API: return codes, diagnostic records,
// SQLWCHAR text and owned handles. Not part of the layer's interface.
#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/error.h"

namespace tolmira::odbc::detail {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC must use 16-bit SQLWCHAR");

inline bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// How text crosses the API: through the W functions in UTF-16, or, for a
// driver that has only the 8-bit functions (sqliteodbc), through those in
// UTF-8. The driver manager would otherwise convert between the two with the
// process's locale, which turns non-ASCII text (SQL literals, file paths,
// messages) into something else.
enum class TextApi { utf16, utf8 };

// Every diagnostic record of the handle, in order.
std::vector<Diagnostic> read_diagnostics(SQLSMALLINT handle_type, SQLHANDLE handle, TextApi api);

// Throws the handle's diagnostics unless rc is a success.
void check(SQLRETURN rc, SQLSMALLINT handle_type, SQLHANDLE handle, TextApi api = TextApi::utf16);

// SQLDriverConnect without prompting, SQLPrepare and the name of a result
// column, each with its text through `api`.
SQLRETURN driver_connect(SQLHDBC connection, std::wstring_view connection_string, TextApi api);
SQLRETURN prepare(SQLHSTMT statement, std::wstring_view sql, TextApi api);
SQLRETURN column_name(SQLHSTMT statement, SQLUSMALLINT number, TextApi api, std::wstring& name);

// UTF-16 text for the W functions; the buffer stays null-terminated.
std::u16string to_sql(std::wstring_view text);
inline SQLWCHAR* sql_chars(std::u16string& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }
std::wstring from_sql(const SQLWCHAR* text, std::size_t length);

// An entry of odbc.ini (file "odbc.ini": DSNs) or odbcinst.ini (file
// "odbcinst.ini": drivers) as unixODBC finds it; nullopt when absent.
std::optional<std::wstring> profile_entry(std::wstring_view section, const char* key, const char* file);

// An ODBC handle freed when it goes out of scope.
class Handle {
 public:
  Handle() = default;
  // Allocates a handle of the type under the parent (SQL_NULL_HANDLE for an
  // environment); throws with the parent's diagnostics on failure.
  Handle(SQLSMALLINT type, SQLHANDLE parent);
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : type_(other.type_), handle_(other.release()) {}
  Handle& operator=(Handle&& other) noexcept;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  SQLHANDLE get() const { return handle_; }
  SQLSMALLINT type() const { return type_; }
  explicit operator bool() const { return handle_ != SQL_NULL_HANDLE; }
  void reset() noexcept;
  SQLHANDLE release() noexcept;

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

}  // namespace tolmira::odbc::detail
