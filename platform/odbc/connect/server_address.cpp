/*
 * Splits PostgreSQL server text into host, port and database, and turns such an address plus
 * credentials into connection-string attributes. parse_server_text takes the database after the
 * first '/', then a bracketed or single-colon port. It reports any problem as a ServerTextError
 * with an empty address.
 */
#include "platform/odbc/connect/server_address.h"

#include "platform/odbc/connect/drivers.h"
#include "platform/text/text.h"

namespace tolmira::odbc {
namespace {

bool is_port(std::wstring_view text) {
  // At most five digits keeps stoi from overflowing; the range check then refuses "0" and "99999".
  if (text.empty() || text.size() > 5) return false;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
  }
  const int port = std::stoi(std::wstring(text));
  return port >= 1 && port <= 65535;
}

}  // namespace

ServerTextParse parse_server_text(std::wstring_view server) {
  ServerTextParse result;
  ServerAddress& address = result.address;
  address.database = kDefaultPostgresqlDatabase;
  if (const std::size_t slash = server.find(L'/'); slash != std::wstring_view::npos) {
    // A '/' with nothing after it leaves an empty database, which is refused below.
    address.database = text::trim(server.substr(slash + 1));
    server = server.substr(0, slash);
  }
  // Unbracketed text with two or more colons is taken whole as the host: "::1" has no port, while
  // "db:5432" gives host "db" and port "5432".
  std::wstring_view host = server;
  std::wstring_view rest;
  if (!server.empty() && server.front() == L'[') {
    const std::size_t close = server.find(L']');
    if (close == std::wstring_view::npos) return {{}, ServerTextError::no_host};
    host = server.substr(1, close - 1);
    rest = server.substr(close + 1);
    if (!rest.empty() && rest.front() != L':') return {{}, ServerTextError::bad_port};
  } else if (const std::size_t colon = server.find(L':');
             colon != std::wstring_view::npos && server.find(L':', colon + 1) == std::wstring_view::npos) {
    host = server.substr(0, colon);
    rest = server.substr(colon);
  }
  if (!rest.empty()) {
    // rest starts with ':'; "[::1]:" leaves an empty port, which is_port refuses.
    address.port = rest.substr(1);
    if (!is_port(address.port)) return {{}, ServerTextError::bad_port};
  }
  address.host = text::trim(host);
  if (address.host.empty()) return {{}, ServerTextError::no_host};
  if (address.database.empty()) return {{}, ServerTextError::no_database};
  return result;
}

std::vector<Attribute> postgresql_attributes(const ServerAddress& address, std::wstring_view user,
                                             std::wstring_view password) {
  std::vector<Attribute> attributes = {{L"Driver", driver_for(Engine::postgresql)}, {L"Servername", address.host}};
  if (!address.port.empty()) attributes.push_back({L"Port", address.port});
  attributes.push_back({L"Database", address.database});
  attributes.push_back({L"UID", std::wstring(user)});
  attributes.push_back({L"PWD", std::wstring(password)});
  return attributes;
}

}  // namespace tolmira::odbc
