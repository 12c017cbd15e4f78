#pragma once
// The scope pane of the snap-in, made in the test program and driven as the
// console drives it (the recording front end of the console host), with a
// real Gorvantrel installed in a private root and created through COM, and
// a database node "Lab" open on the test's database as user "anna". Message
// boxes are answered through the dialog layer's seam and kept in boxes_.
#include <string>

#include "testing/console/scope_test_support.h"
#include "console/tree/NodeTypes.h"

namespace quillane_testing {

using scope_testing::ConnectionRecord;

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

class ScopeDatabaseTest : public scope_testing::ScopePaneFixture {
 protected:
  void SetUp() override {
    ScopePaneFixture::SetUp();
    if (HasFatalFailure()) return;
    StartScopePane();
    ASSERT_FALSE(HasFatalFailure());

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

  CNode* databaseNode_ = nullptr;
};

}  // namespace quillane_testing
