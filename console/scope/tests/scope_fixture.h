#pragma once
// The scope pane of the snap-in, made in the test program and driven as the
// console drives it (the recording front end of the console host), with a
// real Gorvantrel installed in a private root and created through COM, and
// a database node "Lab" open on the test's database as user "anna". Message
// boxes are answered through the dialog layer's seam and kept in boxes_.
#include <memory>
#include <string>
#include <vector>

#include "console/module/QuillaneApp.h"
#include "console/module/tests/support/installed_database_server.h"
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"
#include "platform/com/activation/activation.h"
#include "platform/mmc/testing/snapin_driver.h"
#include "platform/odbc/connect/connection_string.h"
#include "platform/text/bounded_copy.h"
#include "platform/ui/message_box.h"
#include "testing/db/db_fixture.h"
#include "testing/temp_root.h"

namespace quillane_testing {

// The connection record of the test's database as the console fills it.
inline DBCONNECTINFO ConnectionRecord(const tolmira::testing::TestDatabase& database) {
  namespace odbc = tolmira::odbc;
  const auto attributes = odbc::parse_connection_string(database.connection_string());
  const auto attribute = [&](const wchar_t* name) { return odbc::find_attribute(attributes, name).value_or(L""); };
  DBCONNECTINFO info;
  if (database.engine() == odbc::Engine::sqlite) {
    info.nDatabaseType = DBCONNECT_SQLITE;
    tolmira::text::copy_bounded(info.szServer, std::wstring_view(attribute(L"Database")));
  } else {
    info.nDatabaseType = DBCONNECT_POSTGRESQL;
    const std::wstring server = attribute(L"Servername") + L":" + attribute(L"Port") + L"/" + attribute(L"Database");
    tolmira::text::copy_bounded(info.szServer, std::wstring_view(server));
    tolmira::text::copy_bounded(info.szUser, std::wstring_view(attribute(L"UID")));
    tolmira::text::copy_bounded(info.szPassword, std::wstring_view(attribute(L"PWD")));
  }
  return info;
}

// A node header of the type's table entry (its child-item type), image 2.
inline NODEINFO Header(const wchar_t* name, std::int32_t type, CNode* parent) {
  NODEINFO header{};
  tolmira::text::copy_bounded(header.szName, std::wstring_view(name));
  header.nNodeType = type;
  if (const auto def = FindNodeType(type)) header.nChildItemType = def->childItemType;
  header.pParent = parent;
  header.nImage = 2;
  return header;
}

class ScopeDatabaseTest : public tolmira::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (HasFatalFailure()) return;
    create_schema();
    InstallDatabaseServer(GORVANTREL_FILE, root_.path());
    ASSERT_FALSE(HasFatalFailure());
    tolmira::ui::SetMessageBoxAnswerer([this](const tolmira::ui::MessageBoxRequest& request) {
      boxes_.push_back(request);
      return tolmira::ui::IDOK;
    });
    scope_ = new CComponentData();
    driver_ = std::make_unique<tolmira::mmc::testing::SnapinDriver>(scope_);
    scope_->Release();  // the driver holds the object from here on
    ASSERT_EQ(driver_->initialize(), S_OK);
    EXPECT_EQ(driver_->expand(driver_->root()), S_OK);

    IDatabaseComponent* database = scope_->Database();
    ASSERT_NE(database, nullptr);
    DBCONNECTINFO info = ConnectionRecord(this->database());
    NODEINFO header = Header(L"Lab", NODETYPE_DATABASE, &scope_->Root());
    databaseNode_ = scope_->CreateNode(&scope_->Root(), &header, false, true);
    databaseNode_->SetConnectInfo(info, true);
    databaseNode_->m_pDatabaseHandle = database->OpenDatabase(&info);
    ASSERT_NE(databaseNode_->m_pDatabaseHandle, nullptr) << *database->GetLastErrorText();
    const std::wstring user = L"anna";
    ASSERT_TRUE(database->InitUserSession(databaseNode_->m_pDatabaseHandle, &info, &user))
        << *database->GetLastErrorText();
    scope_->InsertScopeItem(&scope_->Root(), databaseNode_, true);
  }

  void TearDown() override {
    driver_.reset();
    scope_ = nullptr;
    CoFreeUnusedLibraries();
    tolmira::ui::SetMessageBoxAnswerer(nullptr);
    DbTest::TearDown();
  }

  HSCOPEITEM Item(const CNode* node) const { return node->m_hScopeItem; }

  tolmira::testing::TempRoot root_;
  std::vector<tolmira::ui::MessageBoxRequest> boxes_;
  CComponentData* scope_ = nullptr;
  std::unique_ptr<tolmira::mmc::testing::SnapinDriver> driver_;
  CNode* databaseNode_ = nullptr;
};

}  // namespace quillane_testing
