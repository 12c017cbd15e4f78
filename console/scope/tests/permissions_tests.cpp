// The rights snapshot against a real Gorvantrel, installed and registered in
// a private root and created through COM, on a SQLite database; and the
// refusal a guarded command shows.
#include "console/scope/rights/Permissions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "console/scope/rights/PermissionRefusal.h"
#include "testing/db/permissions.h"
#include "platform/com/activation/activation.h"
#include "platform/com/servers/server_exports.h"
#include "platform/com/servers/server_library.h"
#include "platform/odbc/connect/connection_string.h"
#include "platform/text/bounded_copy.h"
#include "testing/db/db_fixture.h"
#include "testing/temp_root.h"

namespace {

namespace stdfs = std::filesystem;
namespace odbc = tolmira::odbc;
using gorvantrel::testing::GrantRights;

// The server as built. SetUp copies it into the private root's system folder, then runs the
// DllRegisterServer export of this built file, so that CoCreateInstance in SetUp can create
// CLSID_Component in process.
const stdfs::path kBuiltServer = GORVANTREL_FILE;
// The session's user. SetRights and the PERMISS statements select its row by USERID, and the
// invalid-user warning expected below begins with this name.
const std::wstring kUser = L"anna";

// Each flag of the snapshot with its PERMISS column.
const std::vector<std::pair<std::wstring_view, BOOL CPermissions::*>> kFlags = {
    {L"ADMIN", &CPermissions::ADMIN},           {L"CRTCLVWS", &CPermissions::CRTCLVWS},
    {L"CHGCLGRP", &CPermissions::CHGCLGRP},     {L"CHGCLINFO", &CPermissions::CHGCLINFO},
    {L"CLSEARCH", &CPermissions::CLSEARCH},     {L"DELCLNT", &CPermissions::DELCLNT},
    {L"SWMGR", &CPermissions::SWMGR},           {L"CRTSWCAT", &CPermissions::CRTSWCAT},
    {L"REGISTER", &CPermissions::REGISTER},     {L"DISTRSW", &CPermissions::DISTRSW},
    {L"MODPEND", &CPermissions::MODPEND},       {L"SUBNET", &CPermissions::SUBNET},
    {L"REPORT", &CPermissions::REPORT},         {L"ARCHIVELOG", &CPermissions::ARCHIVELOG},
    {L"REMOTESDW", &CPermissions::REMOTESDW},   {L"MANADDCLIENT", &CPermissions::MANADDCLIENT},
};

// The columns whose flags are set in the snapshot.
std::vector<std::wstring_view> SetFlags(const CPermissions& permissions) {
  // The result follows kFlags order, not the order the rights were granted. For example, REPORT
  // and DISTRSW give {DISTRSW, REPORT}, because DISTRSW comes earlier in kFlags.
  std::vector<std::wstring_view> set;
  for (const auto& [column, flag] : kFlags) {
    // Any nonzero BOOL counts as set, not only TRUE.
    if (permissions.*flag != FALSE) set.push_back(column);
  }
  return set;
}

// The console's session: the server created through COM, the test's
// database open, and kUser its current user (the first user, so an
// administrator until the test changes the rights).
class PermissionsTest : public tolmira::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // The base fixture may already have failed with a fatal assertion; continuing would build the
    // schema and server on a database that is not there.
    if (HasFatalFailure()) return;
    create_schema();
    const stdfs::path installed = root_.path() / "system" / kBuiltServer.filename();
    stdfs::create_directories(installed.parent_path());
    stdfs::copy_file(kBuiltServer, installed);
    {
      const tolmira::com::ServerLibrary built(kBuiltServer);
      ASSERT_TRUE(built.is_loaded()) << built.error();
      const auto registerServer =
          built.entry<tolmira::com::DllRegisterServerFunction>(tolmira::com::kDllRegisterServer);
      ASSERT_NE(registerServer, nullptr);
      ASSERT_EQ(registerServer(), S_OK);
    }
    void* object = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Component, nullptr, CLSCTX_INPROC_SERVER, IID_IDatabaseComponent, &object),
              S_OK);
    database_ = static_cast<IDatabaseComponent*>(object);

    // The test database's path is taken from the Database attribute of the fixture's connection
    // string. A missing attribute gives an empty szServer rather than a failure here.
    const std::vector<odbc::Attribute> attributes = odbc::parse_connection_string(database().connection_string());
    DBCONNECTINFO info;
    info.nDatabaseType = DBCONNECT_SQLITE;
    tolmira::text::copy_bounded(info.szServer,
                                std::wstring_view(odbc::find_attribute(attributes, L"Database").value_or(L"")));
    db_ = database_->OpenDatabase(&info);
    ASSERT_NE(db_, nullptr) << *database_->GetLastErrorText();
    // The session must be initialised with kUser before any CPermissions is built, since the
    // snapshot reads that session's user.
    ASSERT_TRUE(database_->InitUserSession(db_, &info, &kUser)) << *database_->GetLastErrorText();
  }

  void TearDown() override {
    // SetUp can stop at any assertion, so each pointer is checked before use. The connection is
    // closed before the last Release, and CoFreeUnusedLibraries runs only after that reference is
    // gone.
    if (database_ != nullptr) {
      if (db_ != nullptr) database_->CloseDatabase(db_);
      database_->Release();
    }
    CoFreeUnusedLibraries();
    DbTest::TearDown();
  }

  // The user's rights become exactly `rights`.
  void SetRights(std::initializer_list<std::wstring_view> rights) {
    // Builds "UPDATE PERMISS SET ADMIN = 0, …, MANADDCLIENT = 0" across every kFlags column. The
    // resize drops the trailing ", " that the loop leaves after the last column.
    std::wstring clear = L"UPDATE PERMISS SET ";
    for (const auto& [column, flag] : kFlags) clear += std::wstring(column) + L" = 0, ";
    clear.resize(clear.size() - 2);
    db().execute(clear + L" WHERE USERID = ?", {kUser});
    // Only after every flag is cleared are the listed rights granted, so an empty list leaves the
    // user with no rights at all.
    GrantRights(db(), kUser, rights);
  }

  CPermissions Snapshot() {
    // Each call builds a fresh snapshot from the database at that moment; any warning it reports
    // is appended to warnings_ for the test to inspect.
    return CPermissions(database_, db_, [this](const std::wstring& text) { warnings_.push_back(text); });
  }

  tolmira::testing::TempRoot root_;
  IDatabaseComponent* database_ = nullptr;
  DbConnection* db_ = nullptr;
  std::vector<std::wstring> warnings_;
};

TEST_P(PermissionsTest, EachRightLandsInItsOwnFlag) {
  // One right at a time: each run must show exactly that column's flag set and no other.
  for (const auto& [column, flag] : kFlags) {
    SetRights({column});
    EXPECT_EQ(SetFlags(Snapshot()), std::vector<std::wstring_view>{column});
  }
  // SUBNET and REPORT lie the other way round in the server's record.
  SetRights({L"SUBNET"});
  const CPermissions subnetOnly = Snapshot();
  EXPECT_EQ(subnetOnly.SUBNET, TRUE);
  EXPECT_EQ(subnetOnly.REPORT, FALSE);
  EXPECT_TRUE(warnings_.empty());
}

// `before` must keep the rights it was built with even after PERMISS changes, so the snapshot
// holds copies of the rights rather than reading them later.
TEST_P(PermissionsTest, EachSnapshotReadsTheRightsOfItsTime) {
  SetRights({L"REPORT", L"DISTRSW"});
  const CPermissions before = Snapshot();
  SetRights({L"SWMGR"});
  EXPECT_EQ(SetFlags(before), (std::vector<std::wstring_view>{L"DISTRSW", L"REPORT"}));
  EXPECT_EQ(SetFlags(Snapshot()), std::vector<std::wstring_view>{L"SWMGR"});
}

TEST_P(PermissionsTest, AnUnreadableUserGetsTheWarningAndNoRights) {
  // With the user's PERMISS row gone, the snapshot reports a single warning naming the user and
  // keeps every flag clear.
  db().execute(L"DELETE FROM PERMISS WHERE USERID = ?", {kUser});
  EXPECT_TRUE(SetFlags(Snapshot()).empty());
  EXPECT_EQ(warnings_, std::vector<std::wstring>{L"anna is not valid user."});

  warnings_.clear();
  // A null server also yields no rights and exactly one warning; the text of that warning is not
  // checked.
  const CPermissions withoutServer(nullptr, db_, [this](const std::wstring& text) { warnings_.push_back(text); });
  EXPECT_TRUE(SetFlags(withoutServer).empty());
  EXPECT_EQ(warnings_.size(), 1u);
}

TEST_P(PermissionsTest, AGuardedCommandAcceptsAdminOrItsRightAndOtherwiseShowsTheRefusal) {
  const std::wstring refusal =
      L"You do not have permission to distribute software packages.  Please contact your administrator to obtain "
      L"permission.";
  struct Shown {
    std::wstring caption;
    std::wstring text;
    int bitmap;
  };
  // ADMIN alone passes, as does the command's own right. Other rights, or none, are refused.
  const struct {
    std::initializer_list<std::wstring_view> rights;
    BOOL accepted;
  } cases[] = {
      {{L"ADMIN"}, TRUE},
      {{L"DISTRSW"}, TRUE},
      {{L"REGISTER", L"SWMGR"}, FALSE},
      {{}, FALSE},
  };
  for (const auto& c : cases) {
    SetRights(c.rights);
    std::vector<Shown> shown;
    const BOOL accepted = CheckPermission(Snapshot(), &CPermissions::DISTRSW, refusal,
                                          [&](const std::wstring& caption, const std::wstring& text, int bitmap) {
                                            shown.push_back({caption, text, bitmap});
                                          });
    EXPECT_EQ(accepted, c.accepted);
    // An accepted command shows nothing. A refused one shows exactly one message, with the fixed
    // caption, the text passed in and bitmap 252.
    if (c.accepted != FALSE) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"No Tolmira Permissions");
    EXPECT_EQ(shown[0].text, refusal);
    EXPECT_EQ(shown[0].bitmap, 252);
  }
}

TOLMIRA_DB_TEST_SUITE_ON(PermissionsTest, ::tolmira::odbc::Engine::sqlite);

}  // namespace
