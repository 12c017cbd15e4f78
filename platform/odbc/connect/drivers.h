#pragma once
// The Driver= value of a connection string for each engine.
#include <string>

#include "platform/odbc/dialect.h"

namespace tolmira::odbc {

// The driver's name when odbcinst.ini registers it ("SQLite3",
// "PostgreSQL Unicode"), otherwise the path of its library, which the
// driver manager loads as well. Either way a value for quote_value.
std::wstring driver_for(Engine engine);

}  // namespace tolmira::odbc
