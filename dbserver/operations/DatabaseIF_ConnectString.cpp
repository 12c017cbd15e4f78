// The connection string of a connection record (see ConnectString.h).
#include <optional>
#include <vector>

#include "dbserver/operations/ConnectString.h"
#include "platform/fs/paths/path_map.h"
#include "platform/odbc/connect/connection_string.h"
#include "platform/odbc/connect/drivers.h"
#include "platform/odbc/connect/server_address.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;
using tolmira::text::field_view;

namespace {

constexpr std::wstring_view kBlot = L"********";

using Attributes = std::vector<odbc::Attribute>;

// The file path in szServer, blank after trimming or not mappable, gives nullopt, which
// BuildConnectString reports as invalidTarget.
std::optional<Attributes> SqliteAttributes(const DBCONNECTINFO& info) {
  const std::wstring_view file = field_view(info.szServer);
  if (tolmira::text::trim(file).empty()) return std::nullopt;
  const tolmira::fs::Result<std::filesystem::path> mapped = tolmira::fs::map_path(tolmira::fs::PathText(file));
  if (!mapped) return std::nullopt;
  return Attributes{{L"Driver", odbc::driver_for(odbc::Engine::sqlite)},
                    {L"Database", tolmira::text::widen(mapped->string())}};
}

// szServer is parsed as a server address; any parse error gives nullopt, otherwise the address,
// user and password become the attributes.
std::optional<Attributes> PostgresqlAttributes(const DBCONNECTINFO& info) {
  const odbc::ServerTextParse parsed = odbc::parse_server_text(field_view(info.szServer));
  if (parsed.error != odbc::ServerTextError::none) return std::nullopt;
  return odbc::postgresql_attributes(parsed.address, field_view(info.szUser), field_view(info.szPassword));
}

}  // namespace

// An unknown database type returns unsupportedType before any attribute is built; a non-empty
// description is appended after the engine's attributes.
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
  if (!attributes) return {ConnectString::Status::invalidTarget, {}};
  const std::wstring_view description = field_view(info.szDescription);
  if (!description.empty()) attributes->push_back({L"Description", std::wstring(description)});
  return {ConnectString::Status::ok, odbc::compose_connection_string(*attributes)};
}

// An empty secret returns the text unchanged, since find would otherwise match it at every
// position.
std::wstring WithoutSecret(std::wstring text, std::wstring_view secret) {
  if (secret.empty()) return text;
  // The search resumes just past the inserted kBlot, so the asterisks are never scanned again; for
  // example secret "pw" in "a=pw;b=pw" yields "a=********;b=********".
  for (std::size_t at = text.find(secret); at != std::wstring::npos; at = text.find(secret, at + kBlot.size())) {
    text.replace(at, secret.size(), kBlot);
  }
  return text;
}
