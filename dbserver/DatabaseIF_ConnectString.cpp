// The connection string of a connection record (see ConnectString.h).
#include <optional>
#include <vector>

#include "dbserver/ConnectString.h"
#include "platform/fs/path_map.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/drivers.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;
using tolmira::text::field_view;

namespace {

// The database on a PostgreSQL server unless the server text names another.
constexpr std::wstring_view kDatabaseName = L"Tolmira";

// Each match in WithoutSecret becomes these eight asterisks whatever the secret's length, so the
// masked text does not show how long the secret was.
constexpr std::wstring_view kBlot = L"********";

struct ServerAddress {
  std::wstring host;
  std::wstring port;  // empty: the driver's default
  std::wstring database;
};

// Only digits are accepted, and at most five of them, which keeps stoi from overflowing; then the
// value must be 1 to 65535, so 5432 passes while 0, 65536 and +80 fail.
bool IsPort(std::wstring_view text) {
  if (text.empty() || text.size() > 5) return false;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
  }
  const int port = std::stoi(std::wstring(text));
  return port >= 1 && port <= 65535;
}

// "host[:port][/database]"; a host with more than one colon is an IPv6
// address and needs brackets to be followed by a port.
std::optional<ServerAddress> ParseServer(std::wstring_view server) {
  ServerAddress address{{}, {}, std::wstring(kDatabaseName)};
  // The database is split off first, at the first slash: dbhost:5432/Stock gives database Stock
  // and leaves dbhost:5432, while dbhost/ leaves an empty name that is refused below.
  if (const std::size_t slash = server.find(L'/'); slash != std::wstring_view::npos) {
    address.database = tolmira::text::trim(server.substr(slash + 1));
    server = server.substr(0, slash);
  }
  // Without brackets the whole text is the host unless it has exactly one colon, so fe80::1 stays
  // whole and gets the driver's default port.
  std::wstring_view host = server;
  std::wstring_view rest;
  // For [::1]:5432 this gives host ::1 and rest :5432; a missing closing bracket, or anything but
  // a colon after it as in [::1]x, is refused.
  if (!server.empty() && server.front() == L'[') {
    const std::size_t close = server.find(L']');
    if (close == std::wstring_view::npos) return std::nullopt;
    host = server.substr(1, close - 1);
    rest = server.substr(close + 1);
    if (!rest.empty() && rest.front() != L':') return std::nullopt;
  } else if (const std::size_t colon = server.find(L':');
             colon != std::wstring_view::npos && server.find(L':', colon + 1) == std::wstring_view::npos) {
    host = server.substr(0, colon);
    rest = server.substr(colon);
  }
  if (!rest.empty()) {
    // Rest still begins with its colon; dbhost: leaves an empty port, which IsPort refuses.
    address.port = rest.substr(1);
    if (!IsPort(address.port)) return std::nullopt;
  }
  address.host = tolmira::text::trim(host);
  if (address.host.empty() || address.database.empty()) return std::nullopt;
  return address;
}

using Attributes = std::vector<odbc::Attribute>;

// For SQLite the server field holds the database file; a blank field, or a path map_path cannot
// map, yields nullopt and so invalidTarget.
std::optional<Attributes> SqliteAttributes(const DBCONNECTINFO& info) {
  const std::wstring_view file = field_view(info.szServer);
  if (tolmira::text::trim(file).empty()) return std::nullopt;
  const tolmira::fs::Result<std::filesystem::path> mapped = tolmira::fs::map_path(tolmira::fs::PathText(file));
  if (!mapped) return std::nullopt;
  return Attributes{{L"Driver", odbc::driver_for(odbc::Engine::sqlite)},
                    {L"Database", tolmira::text::widen(mapped->string())}};
}

std::optional<Attributes> PostgresqlAttributes(const DBCONNECTINFO& info) {
  const std::optional<ServerAddress> address = ParseServer(field_view(info.szServer));
  if (!address) return std::nullopt;
  // UID and PWD are always added, even when empty, while Port is added only when the server text
  // named one.
  Attributes attributes = {{L"Driver", odbc::driver_for(odbc::Engine::postgresql)}, {L"Servername", address->host}};
  if (!address->port.empty()) attributes.push_back({L"Port", address->port});
  attributes.push_back({L"Database", address->database});
  attributes.push_back({L"UID", std::wstring(field_view(info.szUser))});
  attributes.push_back({L"PWD", std::wstring(field_view(info.szPassword))});
  return attributes;
}

}  // namespace

ConnectString BuildConnectString(const DBCONNECTINFO& info) {
  std::optional<Attributes> attributes;
  switch (info.nDatabaseType) {
    case DBCONNECT_SQLITE:
      attributes = SqliteAttributes(info);
      break;
    case DBCONNECT_POSTGRESQL:
      attributes = PostgresqlAttributes(info);
      break;
    default:
      return {ConnectString::Status::unsupportedType, {}};
  }
  // A known engine whose fields do not parse gives invalidTarget, kept apart from the
  // unsupportedType of an unknown engine; either way the string is empty.
  if (!attributes) return {ConnectString::Status::invalidTarget, {}};
  const std::wstring_view description = field_view(info.szDescription);
  if (!description.empty()) attributes->push_back({L"Description", std::wstring(description)});
  return {ConnectString::Status::ok, odbc::compose_connection_string(*attributes)};
}

std::wstring WithoutSecret(std::wstring text, std::wstring_view secret) {
  // An empty secret would be found at every position, so the text comes back as it is.
  if (secret.empty()) return text;
  // The search resumes after the inserted asterisks, so a secret that itself occurs in them is not
  // found again without end; secret pw turns PWD=pw;UID=pw into PWD=********;UID=********.
  for (std::size_t at = text.find(secret); at != std::wstring::npos; at = text.find(secret, at + kBlot.size())) {
    text.replace(at, secret.size(), kBlot);
  }
  return text;
}
