/*
 * Picks the Driver= value for an engine: the registered name if odbcinst.ini has a Driver entry
 * for it, otherwise the library's path under TOLMIRA_ODBC_DRIVER_DIR.
 */
#include "platform/odbc/connect/drivers.h"

#include "platform/odbc/odbc_api.h"
#include "platform/text/text.h"

namespace tolmira::odbc {

std::wstring driver_for(Engine engine) {
  const wchar_t* name = engine == Engine::sqlite ? L"SQLite3" : L"PostgreSQL Unicode";
  if (detail::profile_entry(name, "Driver", "odbcinst.ini")) return name;
  const char* library = engine == Engine::sqlite ? "libsqlite3odbc.so" : "psqlodbcw.so";
  return text::widen(std::string(TOLMIRA_ODBC_DRIVER_DIR) + "/" + library);
}

}  // namespace tolmira::odbc
