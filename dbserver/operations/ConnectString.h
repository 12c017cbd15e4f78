#pragma once
// The ODBC connection string that OpenDatabase builds from a connection
// record:
//   SQLite:     Driver=<SQLite driver>;Database=<file>
//               (szServer is the file; a path in the system's form is mapped
//               to this machine)
//   PostgreSQL: Driver=<PostgreSQL driver>;Servername=<host>;[Port=<port>;]
//               Database=<name>;UID=<user>;PWD=<password>
//               from szServer "host", "host:port", "host/name" or
//               "host:port/name" (an IPv6 host in brackets); the database is
//               "Tolmira" unless named.
// szDescription, when set, is added as Description=. Every value is quoted,
// so that no text of the record can add or end an attribute.
//
// The string holds the password: it goes to the driver and nowhere else
// (no log, trace or error text).
#include <string>
#include <string_view>

#include "dbserver/operations/Records.h"

struct ConnectString {
  enum class Status {
    ok,
    unsupportedType,  // no driver for the record's database type here
    invalidTarget,    // szServer names no file or server that can be reached
  };
  Status status = Status::ok;
  std::wstring text;  // the connection string when ok
};

ConnectString BuildConnectString(const DBCONNECTINFO& info);

// The text with every occurrence of `secret` blotted out, for driver
// messages that might echo a password back.
std::wstring WithoutSecret(std::wstring text, std::wstring_view secret);
