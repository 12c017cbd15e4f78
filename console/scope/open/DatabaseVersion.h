#pragma once
// The schema version check of a database the console connects to: the
// console's own file version against the database's, through the database
// server's CanUseDB (no upgrade file, no upgrade). A database of the same
// version or a newer, compatible one is used; every other outcome is refused
// with its message.
#include <optional>
#include <string>

#include "dbserver/com/IDatabaseComponent.h"

// The refusal's message, or none for a database the console uses.
std::optional<std::wstring> DatabaseVersionRefusal(IDatabaseComponent& database, DbConnection* db);
