#pragma once
// The server text of a PostgreSQL connection: "host[:port][/database]". A
// host with more than one colon is an IPv6 address and needs brackets to be
// followed by a port ("[::1]:5432").
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/connect/connection_string.h"

namespace tolmira::odbc {

// The database on a PostgreSQL server unless the server text names another.
inline constexpr std::wstring_view kDefaultPostgresqlDatabase = L"Tolmira";

struct ServerAddress {
  std::wstring host;
  std::wstring port;  // empty: the driver's default
  std::wstring database;
};

enum class ServerTextError { none, no_host, bad_port, no_database };

struct ServerTextParse {
  ServerAddress address;
  ServerTextError error = ServerTextError::none;
};

ServerTextParse parse_server_text(std::wstring_view server);

// Driver, Servername, Port (when named), Database, UID and PWD.
std::vector<Attribute> postgresql_attributes(const ServerAddress& address, std::wstring_view user,
                                             std::wstring_view password);

}  // namespace tolmira::odbc
