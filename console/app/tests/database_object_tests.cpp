// The application object's database object: a real Gorvantrel installed and
// registered in a private root, created through COM and used on a SQLite
// database. This program does not link the server library.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/app/QuillaneApp.h"
#include "platform/com/activation/activation.h"
#include "platform/ui/message_box.h"
#include "testing/console/installed_database_server.h"
#include "testing/db/db_fixture.h"
#include "testing/temp_root.h"

namespace {

namespace stdfs = std::filesystem;
namespace ui = tolmira::ui;
using quillane_testing::IsLibraryLoaded;

// Snap-in instances come and go through one application object of the test's
// own, and every message box is recorded instead of shown.
class DatabaseObject : public tolmira::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (HasFatalFailure()) return;
    ui::SetMessageBoxAnswerer([this](const ui::MessageBoxRequest& request) {
      boxes_.push_back(request);
      return ui::IDOK;
    });
    app_.InitInstance();
  }

  void TearDown() override {
    while (app_.m_pDatabase != nullptr) app_.ReleaseDatabaseObject();
    app_.ExitInstance();
    CoFreeUnusedLibraries();
    ui::SetMessageBoxAnswerer(nullptr);
    DbTest::TearDown();
  }

  void InstallServer() {
    create_schema();
    installed_ = quillane_testing::InstallDatabaseServer(GORVANTREL_FILE, root_.path());
  }

  // The object's reference count, read by adding one and taking it away.
  static ULONG References(IDatabaseComponent* object) {
    object->AddRef();
    return object->Release();
  }

  tolmira::testing::TempRoot root_;
  stdfs::path installed_;
  CQuillaneApp app_;
  std::vector<ui::MessageBoxRequest> boxes_;
};

TEST_P(DatabaseObject, InstancesShareOneObjectUntilTheLastGoes) {
  InstallServer();
  ASSERT_FALSE(HasFatalFailure());

  // First instance: the object is created, with one reference per pointer.
  ASSERT_EQ(app_.AttachDatabaseObject(), S_OK);
  ASSERT_NE(app_.m_pDatabaseObject, nullptr);
  ASSERT_NE(app_.m_pDatabase, nullptr);
  EXPECT_TRUE(IsLibraryLoaded(installed_));
  EXPECT_EQ(References(app_.m_pDatabase), 2u);
  IDatabaseComponent* const first = app_.m_pDatabase;

  // Second instance: a reference more, nothing created.
  ASSERT_EQ(app_.AttachDatabaseObject(), S_OK);
  EXPECT_EQ(app_.m_pDatabase, first);
  EXPECT_EQ(References(app_.m_pDatabase), 3u);

  // The first instance goes: both pointers stay and the database works.
  app_.ReleaseDatabaseObject();
  ASSERT_EQ(app_.m_pDatabase, first);
  ASSERT_NE(app_.m_pDatabaseObject, nullptr);
  EXPECT_EQ(References(app_.m_pDatabase), 2u);
  DBCONNECTINFO info = quillane_testing::SqliteConnectionRecord(database().connection_string());
  DbConnection* db = app_.m_pDatabase->OpenDatabase(&info);
  ASSERT_NE(db, nullptr) << *app_.m_pDatabase->GetLastErrorText();
  const std::wstring user = L"anna";
  EXPECT_TRUE(app_.m_pDatabase->InitUserSession(db, &info, &user)) << *app_.m_pDatabase->GetLastErrorText();
  EXPECT_TRUE(app_.m_pDatabase->CloseDatabase(db));

  // The second goes: the object is released and the server can be unloaded.
  app_.ReleaseDatabaseObject();
  EXPECT_EQ(app_.m_pDatabase, nullptr);
  EXPECT_EQ(app_.m_pDatabaseObject, nullptr);
  CoFreeUnusedLibraries();
  EXPECT_FALSE(IsLibraryLoaded(installed_));

  // A third instance afterwards creates a new object.
  ASSERT_EQ(app_.AttachDatabaseObject(), S_OK);
  EXPECT_TRUE(IsLibraryLoaded(installed_));
  EXPECT_EQ(References(app_.m_pDatabase), 2u);
  EXPECT_TRUE(boxes_.empty());
}

TEST_P(DatabaseObject, ReleasingWithoutAnObjectDoesNothing) {
  app_.ReleaseDatabaseObject();
  EXPECT_EQ(app_.m_pDatabase, nullptr);
  EXPECT_EQ(app_.m_pDatabaseObject, nullptr);
}

TEST_P(DatabaseObject, AnUnregisteredServerIsReportedAndLeavesBothPointersEmpty) {
  EXPECT_EQ(app_.AttachDatabaseObject(), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(app_.m_pDatabaseObject, nullptr);
  EXPECT_EQ(app_.m_pDatabase, nullptr);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, L"Failed to load DB snap in");
  EXPECT_EQ(boxes_[0].caption, L"Error");
  EXPECT_EQ(boxes_[0].type, ui::MB_OK);
}

TOLMIRA_DB_TEST_SUITE_ON(DatabaseObject, ::tolmira::odbc::Engine::sqlite);

}  // namespace
