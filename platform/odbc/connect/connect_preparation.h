#pragma once
// Internal: what Connection::connect does before it calls the driver
// manager. Not part of the layer's interface.
#include <string>
#include <string_view>

namespace tolmira::odbc::detail {

struct PreparedConnection {
  std::wstring connection_string;
  bool sqlite = false;
};

// Recognises a SQLite driver from the Driver attribute or the DSN's entry
// (its name or its library). For SQLite, checks that the database file exists
// and returns the string with the attributes that keep the driver from
// creating the file, switch on WAL, make commits wait for the disk (unless
// the string or its DSN names its own SyncPragma) and keep the driver's own
// wait for a lock to the least. Any other connection string is passed on
// unchanged. Throws odbc::Error.
PreparedConnection prepare_connection(std::wstring_view connection_string);

}  // namespace tolmira::odbc::detail
