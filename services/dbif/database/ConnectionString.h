#pragma once
// From a kind of database and its login to the ODBC connection string of the
// services' database interface.
//   SQLite:     Driver=<SQLite driver>;Database=<file>
//               (a path in the system's form is mapped to this machine)
//   PostgreSQL: Driver=<PostgreSQL driver>;Servername=<host>;[Port=<port>;]
//               Database=<database>;UID=<user>;PWD=<password>
//               from a server text "host[:port][/database]"; the database
//               is "Tolmira" unless named.
// Every value is quoted so that none can add an attribute.
#include <string>
#include <string_view>

#include "services/dbif/VoskRecords.h"

inline constexpr const wchar_t* kTypeNotSupported = L"Given database type is not supported.";

struct ConnectionTarget {
  std::wstring connectionString;
  std::wstring refusal;  // why no connection is made; empty when there is a string
};

ConnectionTarget BuildConnectionString(DBTYPE type, std::wstring_view user, std::wstring_view password,
                                       std::wstring_view server);

// The DBTYPE of a db.ini word, letter case ignored: DBTYPE_UNKNOWN for a word
// that is not recognised.
DBTYPE DatabaseTypeOfWord(std::wstring_view word);
