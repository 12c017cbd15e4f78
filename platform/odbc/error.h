#pragma once
// The database layer's exception: the SQLSTATE, native code and messages of
// the driver's diagnostic records, or of a failure the layer found itself.
#include <stdexcept>
#include <string>
#include <vector>

namespace tolmira::odbc {

struct Diagnostic {
  std::string sqlstate;  // five characters, e.g. "42S02"
  int native_code = 0;
  std::wstring message;
};

class Error : public std::runtime_error {
 public:
  // An error with one record of its own.
  Error(std::string sqlstate, std::wstring message, int native_code = 0);
  // An error made of the driver's records (at least one). The SQLSTATE is
  // the first record's unless `sqlstate` overrides it.
  explicit Error(std::vector<Diagnostic> records, std::string sqlstate = {});

  const std::string& sqlstate() const { return sqlstate_; }
  int native_code() const { return records_.front().native_code; }
  // Every record's message, joined by line breaks.
  const std::wstring& message() const { return message_; }
  const std::vector<Diagnostic>& records() const { return records_; }

  // The connection to the server is gone (SQLSTATE class 08).
  bool connection_lost() const;
  // The server turned the login down: a wrong password, an unknown user or
  // a host the server does not admit. Drivers that report SQLSTATE class 28
  // say so themselves; psqlodbc reports 08001 for every failed connect, so
  // PostgreSQL's refusal (28P01, 28000) is known by the server's text.
  bool login_refused() const;

  // "[SQLSTATE] message" in UTF-8.
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::vector<Diagnostic> records_;
  std::string sqlstate_;
  std::wstring message_;
  std::string what_;
};

// SQLSTATEs of the failures that the layer reports itself.
namespace sqlstate {
inline constexpr const char* kUnableToConnect = "08001";
inline constexpr const char* kNoConnection = "08003";
inline constexpr const char* kLinkFailure = "08S01";
inline constexpr const char* kBadConnectionString = "01S00";
inline constexpr const char* kNoSuchColumn = "07009";
inline constexpr const char* kNoCurrentRow = "24000";
inline constexpr const char* kTransactionState = "25000";
inline constexpr const char* kTransactionRolledBack = "40000";
inline constexpr const char* kNotANumber = "22018";
inline constexpr const char* kOutOfRange = "22003";
inline constexpr const char* kBadDateTime = "22007";
inline constexpr const char* kCharacterNotInRepertoire = "22021";
inline constexpr const char* kUnsupportedDriver = "HYC00";
inline constexpr const char* kCancelled = "HY008";
}  // namespace sqlstate

}  // namespace tolmira::odbc
