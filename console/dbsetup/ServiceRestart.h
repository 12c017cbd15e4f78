#pragma once
// Restarting the service on the database's machine: netsvc of the base
// directory, "/stop" and then "/start", each run to its end while the
// console's window messages are dispatched. A database on another machine
// is refused by netsvc itself, with its own message.
#include <string>
#include <string_view>

#include "dbserver/operations/Records.h"

namespace quillane {

// The service the wizard restarts: the service host registers itself as it.
inline constexpr std::wstring_view kRestartedService = L"Tolmira";

// The machine that holds the database, with two leading backslashes: an
// SQLite file on a share \\HOST\... lives on HOST, any other file on this
// machine; a PostgreSQL server text names its host first.
std::wstring DatabaseMachine(int databaseType, std::wstring_view server);

// Runs "<baseDir>/netsvc SERVICE MACHINE /stop", then the same with "/start",
// each waited for; true when both succeeded.
bool RestartServiceOn(const std::wstring& baseDir, const std::wstring& machine);

}  // namespace quillane
