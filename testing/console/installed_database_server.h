#pragma once
// The database server as the console's tests meet it: the built library
// installed in the system directory of the test's private root and
// registered there by its own DllRegisterServer, so that the console creates
// it through COM. The test programs do not link the library.
#include <filesystem>
#include <string>

#include "dbserver/operations/Records.h"

namespace quillane_testing {

// Installs and registers the library built at `builtServer` below `root`
// (the test's $TOLMIRA_ROOT); the installed file. Fails the test (fatally)
// when the library cannot be loaded or registered.
std::filesystem::path InstallDatabaseServer(const std::filesystem::path& builtServer,
                                            const std::filesystem::path& root);

// The connection record of a SQLite test database, as the console fills it.
DBCONNECTINFO SqliteConnectionRecord(const std::wstring& connectionString);

// Whether the library is loaded in this process, asked of the loader itself.
bool IsLibraryLoaded(const std::filesystem::path& file);

}  // namespace quillane_testing
