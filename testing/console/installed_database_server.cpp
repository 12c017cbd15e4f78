/*
 * Puts the database server where the console's tests can create it through COM.
 * InstallDatabaseServer copies the built library into the system folder below the test's root and
 * calls Register, whose fatal assertions end the test. SqliteConnectionRecord turns a SQLite
 * connection string into the console's record, and IsLibraryLoaded asks the dynamic loader whether
 * a file is already mapped.
 */
#include "testing/console/installed_database_server.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/com/servers/server_exports.h"
#include "platform/com/servers/server_library.h"
#include "platform/odbc/connect/connection_string.h"
#include "platform/text/bounded_copy.h"

namespace quillane_testing {

namespace stdfs = std::filesystem;
namespace odbc = tolmira::odbc;

namespace {

// A void helper, because googletest's ASSERT macros return from the enclosing function and so only
// compile in functions returning void; the caller sees the failure through HasFatalFailure.
void Register(const stdfs::path& builtServer) {
  const tolmira::com::ServerLibrary built(builtServer);
  ASSERT_TRUE(built.is_loaded()) << built.error();
  const auto registerServer = built.entry<tolmira::com::DllRegisterServerFunction>(tolmira::com::kDllRegisterServer);
  ASSERT_NE(registerServer, nullptr);
  ASSERT_EQ(registerServer(), S_OK);
}

}  // namespace

stdfs::path InstallDatabaseServer(const stdfs::path& builtServer, const stdfs::path& root) {
  const stdfs::path installed = root / "system" / builtServer.filename();
  stdfs::create_directories(installed.parent_path());
  // Overwriting lets a second install into the same root replace the earlier copy instead of
  // failing.
  stdfs::copy_file(builtServer, installed, stdfs::copy_options::overwrite_existing);
  Register(builtServer);
  return installed;
}

// Only the Database attribute is kept, copied into szServer within its bound, e.g.
// "Database=/tmp/d/test.db" gives szServer "/tmp/d/test.db"; a string without it copies an empty
// text.
DBCONNECTINFO SqliteConnectionRecord(const std::wstring& connectionString) {
  const std::vector<odbc::Attribute> attributes = odbc::parse_connection_string(connectionString);
  DBCONNECTINFO info;
  info.nDatabaseType = DBCONNECT_SQLITE;
  tolmira::text::copy_bounded(info.szServer,
                              std::wstring_view(odbc::find_attribute(attributes, L"Database").value_or(L"")));
  return info;
}

bool IsLibraryLoaded(const stdfs::path& file) {
  // RTLD_NOLOAD never loads the file; it only hands back a handle when the file is already
  // resident, and that handle adds a reference which dlclose gives back.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

}  // namespace quillane_testing
