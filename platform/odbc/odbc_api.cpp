/*
 * Wraps the ODBC C calls the layer makes, so that text goes either through the W functions in
 * UTF-16 or through the 8-bit functions in UTF-8, as the TextApi argument picks. A failure becomes
 * an odbc::Error built from the handle's diagnostic records, which read_diagnostics fetches one
 * record number at a time until the driver has none left. Handle owns one allocated ODBC handle
 * and frees it with SQLFreeHandle on reset or destruction, while release hands it over without
 * freeing it. Connects are serialized by a process-wide mutex.
 */
#include "platform/odbc/odbc_api.h"

#include <odbcinst.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/text/text.h"

namespace tolmira::odbc::detail {

namespace {

// One diagnostic record through the W function; false when there is none.
bool diagnostic_utf16(SQLSMALLINT handle_type, SQLHANDLE handle, SQLSMALLINT number, Diagnostic& record) {
  // Five SQLSTATE characters plus the terminator the driver writes.
  SQLWCHAR state[6] = {};
  SQLINTEGER native = 0;
  // Starts at 512 units; a longer message is read a second time at the length the driver reports.
  std::u16string message(512, u'\0');
  SQLSMALLINT length = 0;
  SQLRETURN rc = SQLGetDiagRecW(handle_type, handle, number, state, &native, sql_chars(message),
                                static_cast<SQLSMALLINT>(message.size()), &length);
  // SQL_SUCCESS_WITH_INFO with a length at or above the buffer size means the message was cut, so
  // the record is asked for again with room for the length plus a terminator; for example, a
  // length of 700 gives a buffer of 701 units.
  if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
    message.assign(static_cast<std::size_t>(length) + 1, u'\0');
    rc = SQLGetDiagRecW(handle_type, handle, number, state, &native, sql_chars(message),
                        static_cast<SQLSMALLINT>(message.size()), &length);
  }
  // SQL_NO_DATA past the last record also lands here, and this false is what ends the loop in
  // read_diagnostics.
  if (!succeeded(rc)) return false;
  // A negative length is clamped to 0, and the length never reaches past the buffer less its
  // terminator, so a length that is still too long after the second read keeps only what was
  // written.
  message.resize(std::min(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), message.size() - 1));
  // The state is read as exactly 5 units, which is the SQLSTATE without its terminator.
  record = {text::narrow(from_sql(state, 5)), static_cast<int>(native), text::from_utf16(message)};
  return true;
}

// One diagnostic record through the 8-bit function, in UTF-8.
bool diagnostic_utf8(SQLSMALLINT handle_type, SQLHANDLE handle, SQLSMALLINT number, Diagnostic& record) {
  SQLCHAR state[6] = {};
  SQLINTEGER native = 0;
  std::string message(1024, '\0');
  SQLSMALLINT length = 0;
  SQLRETURN rc = SQLGetDiagRec(handle_type, handle, number, state, &native, reinterpret_cast<SQLCHAR*>(message.data()),
                               static_cast<SQLSMALLINT>(message.size()), &length);
  if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
    message.assign(static_cast<std::size_t>(length) + 1, '\0');
    rc = SQLGetDiagRec(handle_type, handle, number, state, &native, reinterpret_cast<SQLCHAR*>(message.data()),
                       static_cast<SQLSMALLINT>(message.size()), &length);
  }
  if (!succeeded(rc)) return false;
  message.resize(std::min(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), message.size() - 1));
  record = {std::string(reinterpret_cast<const char*>(state), 5), static_cast<int>(native), text::widen(message)};
  return true;
}

}  // namespace

std::vector<Diagnostic> read_diagnostics(SQLSMALLINT handle_type, SQLHANDLE handle, TextApi api) {
  std::vector<Diagnostic> records;
  // A null handle has no records, so the result is an empty list.
  if (handle == SQL_NULL_HANDLE) return records;
  Diagnostic record;
  // Record numbers start at 1; the loop stops at the first number for which the driver has no
  // record or for which the call fails.
  for (SQLSMALLINT number = 1; api == TextApi::utf16 ? diagnostic_utf16(handle_type, handle, number, record)
                                                     : diagnostic_utf8(handle_type, handle, number, record);
       ++number) {
    // record is reused, because each successful call assigns all of its fields anew.
    records.push_back(std::move(record));
  }
  return records;
}

void check(SQLRETURN rc, SQLSMALLINT handle_type, SQLHANDLE handle, TextApi api) {
  if (succeeded(rc)) return;
  // SQL_INVALID_HANDLE leaves no diagnostics to read, so the error is made with HY000 and a fixed
  // message.
  if (rc == SQL_INVALID_HANDLE) throw Error("HY000", L"Invalid ODBC handle");
  // Any other code that is not a success throws the handle's records.
  throw Error(read_diagnostics(handle_type, handle, api));
}

SQLRETURN driver_connect(SQLHDBC connection, std::wstring_view connection_string, TextApi api) {
  // psqlodbc switches the process locale with setlocale while it connects,
  // which is not safe on two threads at once; connects take turns.
  static std::mutex connect_turn;
  // The lock is held until return, so the UTF-8 path and the UTF-16 path both connect one at a
  // time across every connection in the process.
  const std::lock_guard turn(connect_turn);
  if (api == TextApi::utf8) {
    // The converted text stays alive across the call, and SQL_NTS makes the driver read up to the
    // terminator that std::string keeps.
    std::string text = text::narrow(connection_string);
    return SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0,
                            nullptr, SQL_DRIVER_NOPROMPT);
  }
  // Same as the UTF-8 path: the u16string keeps its terminator for SQL_NTS.
  std::u16string text = to_sql(connection_string);
  return SQLDriverConnectW(connection, nullptr, sql_chars(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
}

SQLRETURN prepare(SQLHSTMT statement, std::wstring_view sql, TextApi api) {
  if (api == TextApi::utf8) {
    std::string text = text::narrow(sql);
    return SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
  }
  std::u16string text = to_sql(sql);
  return SQLPrepareW(statement, sql_chars(text), SQL_NTS);
}

SQLRETURN column_name(SQLHSTMT statement, SQLUSMALLINT number, TextApi api, std::wstring& name) {
  // The name alone: asked for a column's type or nullability, psqlodbc reads
  // the table's columns from the catalog, a round trip of about a
  // millisecond for each statement's first run.
  SQLSMALLINT length = 0;
  // Starts at 256 units; when the driver reports a longer name, the loop runs again with the
  // length plus 1, so a name of 300 units gets a second try with a buffer of 301.
  for (std::size_t capacity = 256;; capacity = static_cast<std::size_t>(length) + 1) {
    SQLRETURN rc;
    if (api == TextApi::utf8) {
      std::string buffer(capacity, '\0');
      // Null pointers for type, size, digits and nullability ask for the name only.
      rc = SQLDescribeCol(statement, number, reinterpret_cast<SQLCHAR*>(buffer.data()),
                          static_cast<SQLSMALLINT>(capacity), &length, nullptr, nullptr, nullptr, nullptr);
      // The length is clamped to what the buffer holds less its terminator, as it is for a
      // diagnostic message.
      buffer.resize(std::min(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), capacity - 1));
      name = text::widen(buffer);
    } else {
      std::u16string buffer(capacity, u'\0');
      rc = SQLDescribeColW(statement, number, sql_chars(buffer), static_cast<SQLSMALLINT>(capacity), &length, nullptr,
                           nullptr, nullptr, nullptr);
      buffer.resize(std::min(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), capacity - 1));
      name = text::from_utf16(buffer);
    }
    // Returns on failure or once the name fitted; a length equal to the capacity means the
    // terminator did not fit, so the loop goes around again.
    if (!succeeded(rc) || static_cast<std::size_t>(length) < capacity) return rc;
  }
}

std::u16string to_sql(std::wstring_view text) { return text::to_utf16(text); }

std::wstring from_sql(const SQLWCHAR* text, std::size_t length) {
  std::u16string units(length, u'\0');
  // Copies unit by unit because SQLWCHAR and char16_t are distinct types, though the header
  // asserts that they have the same size.
  for (std::size_t i = 0; i < length; ++i) units[i] = static_cast<char16_t>(text[i]);
  return text::from_utf16(units);
}

std::optional<std::wstring> profile_entry(std::wstring_view section, const char* key, const char* file) {
  char value[1024] = {};
  const std::string name = text::narrow(section);
  // sizeof value bounds what the call may write, and the empty default is what an absent entry
  // yields.
  const int length = SQLGetPrivateProfileString(name.c_str(), key, "", value, sizeof value, file);
  // An absent entry and an entry set to an empty value both give nullopt.
  if (length <= 0 || value[0] == '\0') return std::nullopt;
  return text::widen(value);
}

Handle::Handle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
  SQLRETURN rc = SQLAllocHandle(type, parent, &handle_);
  if (succeeded(rc)) return;
  // On failure handle_ is reset to null, so neither reset nor the destructor frees anything.
  handle_ = SQL_NULL_HANDLE;
  // An environment has no parent whose diagnostics could be read, so a fixed HY001 error is
  // thrown.
  if (parent == SQL_NULL_HANDLE) throw Error("HY001", L"Cannot allocate an ODBC environment handle");
  // A connection is allocated under an environment; any other type is taken to be under a
  // connection, as a statement is.
  const SQLSMALLINT parent_type = type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC;
  // check throws here because rc is not a success.
  check(rc, parent_type, parent);
}

Handle& Handle::operator=(Handle&& other) noexcept {
  // A self-move is skipped, because reset would otherwise free the very handle this object is
  // about to take.
  if (this != &other) {
    reset();
    type_ = other.type_;
    handle_ = other.release();
  }
  return *this;
}

void Handle::reset() noexcept {
  // type_ must match the handle for SQLFreeHandle, which is why both moves carry it along.
  if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
  handle_ = SQL_NULL_HANDLE;
}

// Leaves this object empty and passes the duty to free the handle to the caller.
SQLHANDLE Handle::release() noexcept { return std::exchange(handle_, nullptr); }

}  // namespace tolmira::odbc::detail
