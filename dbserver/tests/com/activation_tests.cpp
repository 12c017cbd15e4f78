// The database server as the console reaches it: installed in the system
// directory of a private root, registered by its own DllRegisterServer,
// created through CoCreateInstance, used on a SQLite database, and unloaded
// once everything is released. This program does not link the library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "dbserver/com/IDatabaseComponent.h"
#include "platform/com/activation/activation.h"
#include "platform/com/activation/class_lookup.h"
#include "platform/com/servers/server_exports.h"
#include "platform/com/servers/server_library.h"
#include "platform/odbc/connect/connection_string.h"
#include "platform/text/bounded_copy.h"
#include "testing/db/db_fixture.h"
#include "testing/temp_root.h"

namespace {

namespace stdfs = std::filesystem;
namespace odbc = tolmira::odbc;

const stdfs::path kBuiltServer = GORVANTREL_FILE;

// Whether the library is loaded in this process, asked of the loader itself.
bool IsLoaded(const stdfs::path& file) {
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

IDatabaseComponent* CreateComponent() {
  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_Component, nullptr, CLSCTX_INPROC_SERVER, IID_IDatabaseComponent, &object), S_OK);
  return static_cast<IDatabaseComponent*>(object);
}

class ServerActivation : public tolmira::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (HasFatalFailure()) return;
    create_schema();
    // Installed where its registration says it lives.
    installed_ = root_.path() / "system" / kBuiltServer.filename();
    stdfs::create_directories(installed_.parent_path());
    stdfs::copy_file(kBuiltServer, installed_);

    const tolmira::com::ServerLibrary built(kBuiltServer);
    ASSERT_TRUE(built.is_loaded()) << built.error();
    const auto register_server =
        built.entry<tolmira::com::DllRegisterServerFunction>(tolmira::com::kDllRegisterServer);
    ASSERT_NE(register_server, nullptr);
    ASSERT_EQ(register_server(), S_OK);
  }

  // The connection record of the test's SQLite file, as the console fills it.
  DBCONNECTINFO ConnectionRecord() const {
    const std::vector<odbc::Attribute> attributes = odbc::parse_connection_string(database().connection_string());
    DBCONNECTINFO info;
    info.nDatabaseType = DBCONNECT_SQLITE;
    tolmira::text::copy_bounded(info.szServer,
                                std::wstring_view(odbc::find_attribute(attributes, L"Database").value_or(L"")));
    return info;
  }

  tolmira::testing::TempRoot root_;
  stdfs::path installed_;
};

TEST_P(ServerActivation, TheConsolesSessionRunsThroughTheInterfaceAndTheLibraryUnloadsAfterwards) {
  CLSID byProgId{};
  ASSERT_EQ(CLSIDFromProgID(L"Tolmira 3.0 Database.1", &byProgId), S_OK);
  EXPECT_EQ(byProgId, CLSID_Component);
  ASSERT_FALSE(IsLoaded(installed_));

  IDatabaseComponent* component = CreateComponent();
  ASSERT_NE(component, nullptr);
  EXPECT_TRUE(IsLoaded(installed_));
  EXPECT_TRUE(component->GetLastErrorText()->empty());

  DBCONNECTINFO info = ConnectionRecord();
  DbConnection* db = component->OpenDatabase(&info);
  ASSERT_NE(db, nullptr) << *component->GetLastErrorText();
  const std::wstring user = L"anna";
  ASSERT_TRUE(component->InitUserSession(db, &info, &user)) << *component->GetLastErrorText();
  EXPECT_EQ(info.nFirstRun, TRUE);  // the first user of a fresh database

  std::list<GROUPTYPEINFO>* groupTypes = nullptr;
  ASSERT_TRUE(component->GetGroupTypeList(db, &groupTypes)) << *component->GetLastErrorText();
  ASSERT_NE(groupTypes, nullptr);
  ASSERT_EQ(groupTypes->size(), 3u);  // the fourth to sixth groups are never offered
  EXPECT_EQ(groupTypes->front().GROUPNM, L"group1");
  EXPECT_EQ(groupTypes->front().GROUPDSC, L"Group 1");

  COMMANDINFO command;
  command.CLMACADD = L"0A0000000001";
  command.ACTION = L"Reboot";
  ASSERT_TRUE(component->AddCommand(db, &command)) << *component->GetLastErrorText();
  EXPECT_EQ(this->db().query_int64(L"SELECT COUNT(*) FROM RTPEND WHERE CLMACADD = ? AND ACTION = ?",
                                   {std::wstring(L"0A0000000001"), std::wstring(L"Reboot")}),
            1);

  tag_UPDATEINFO update;
  update.CLMACADD = L"0A0000000001";
  update.SWPKGNAM = L"Browser";
  update.UPDTYPE = UPDATE_DEMAND;
  ASSERT_TRUE(component->SetPendingUpdate(db, &update)) << *component->GetLastErrorText();
  std::list<tag_UPDATEINFO>* pending = nullptr;
  ASSERT_TRUE(component->GetPendingUpdateList(db, &pending)) << *component->GetLastErrorText();
  ASSERT_NE(pending, nullptr);
  ASSERT_EQ(pending->size(), 1u);
  EXPECT_EQ(pending->front().SWPKGNAM, L"Browser");
  EXPECT_EQ(pending->front().CRTUSER, L"anna");

  update.UPDTYPE = 9;
  EXPECT_FALSE(component->SetPendingUpdate(db, &update));
  const std::wstring refusal = *component->GetLastErrorText();
  EXPECT_EQ(refusal, L"Update type 9 is not one of 0 (DEMAND), 1 (SCHEDULED), 2 (LOGIN) or 3 (BOOT)");

  // A second component of the process shares the server's state: the last
  // failure and the current user.
  IDatabaseComponent* second = CreateComponent();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(*second->GetLastErrorText(), refusal);
  PERMISSINFO* permission = nullptr;
  ASSERT_TRUE(second->GetUserPermission(db, nullptr, &permission)) << *second->GetLastErrorText();
  ASSERT_NE(permission, nullptr);
  EXPECT_EQ(permission->USERID, L"anna");
  EXPECT_EQ(permission->ADMIN, TRUE);
  EXPECT_EQ(second->Release(), 0u);

  EXPECT_TRUE(component->CloseDatabase(db));
  // Still in use: nothing is unloaded.
  CoFreeUnusedLibraries();
  EXPECT_TRUE(IsLoaded(installed_));
  EXPECT_EQ(component->Release(), 0u);
  CoFreeUnusedLibraries();
  EXPECT_FALSE(IsLoaded(installed_));
}

TOLMIRA_DB_TEST_SUITE_ON(ServerActivation, ::tolmira::odbc::Engine::sqlite);

}  // namespace
