// The scope pane against the console host's recording front end and a real
// Gorvantrel (installed in a private root and created through COM) on both
// engines: the tree it builds in the console, renaming a client group as one
// change of the database, the rights and texts a rename checks, and deleting
// a database node. Message boxes are answered through the dialog layer's
// seam, the console's own dialogs by pressing their buttons.
#include "console/scope/ComponentData.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "console/app/QuillaneApp.h"
#include "console/tree/NodeTypes.h"
#include "platform/com/activation/activation.h"
#include "platform/odbc/connect/connection_string.h"
#include "platform/odbc/statement/statement.h"
#include "platform/text/bounded_copy.h"
#include "platform/ui/message_box.h"
#include "testing/console/installed_database_server.h"
#include "testing/console/scope_fixture.h"
#include "testing/console/scope_test_support.h"
#include "testing/db/db_fixture.h"
#include "testing/mmc/snapin_driver.h"
#include "testing/temp_root.h"

namespace {

namespace odbc = tolmira::odbc;
using tolmira::mmc::testing::SnapinDriver;
using scope_testing::AnswerNextDialog;
using quillane_testing::Header;
using scope_testing::DialogShown;

const wchar_t* const kRenamed = L"Changed group name from \"North\" to \"West\"";

// The scope pane made in this process and driven as the console drives it,
// with a database node "Lab" open on the test's database, its Client
// Manager and the level-1 group "North" of the view "All Clients", which
// groups by group1. North holds Alpha and Zulu; South holds Echo.
class ScopePaneTest : public quillane_testing::ScopeDatabaseTest {
 protected:
  void SetUp() override {
    ScopeDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& [mac, name, group] : {std::tuple{L"0A0000000001", L"Alpha", L"North"},
                                           std::tuple{L"0A0000000026", L"Zulu", L"North"},
                                           std::tuple{L"0A0000000005", L"Echo", L"South"}}) {
      db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, GROUP1, OS) VALUES (?, ?, ?, 'CE')", {mac, name, group});
    }
    db().execute(L"UPDATE CLNTVIEW SET GROUP1 = 'group1' WHERE VIEWNAME = 'All Clients'");

    NODEINFO header;
    header = Header(L"Client Manager", NODETYPE_CLIENT_MANAGER, databaseNode_);
    CNode* manager = scope_->CreateNode(databaseNode_, &header, true, true);
    header = Header(L"North", NODETYPE_GROUP_LEVEL1, manager);
    north_ = scope_->CreateNode(manager, &header, true, true);
    std::vector<CLIENTINFO> clients;
    driver_->scope_data_object(Item(north_));  // the group becomes the current node
    ASSERT_TRUE(scope_->GetGroupClients(1, north_, clients));
    for (const CLIENTINFO& client : clients) {
      header = Header(client.CLNAME.c_str(), NODETYPE_CLIENT, north_);
      scope_->CreateNode(north_, &header, false, false)->SetClientInfo(client);
    }
    ASSERT_EQ(north_->Children().size(), 2u);
  }

  HRESULT Rename(const CNode* node, const wchar_t* name) {
    return driver_->notify_scope(Item(node), MMCN_RENAME, 1, reinterpret_cast<LPARAM>(name));
  }

  std::wstring Group1(const wchar_t* mac) {
    odbc::Statement query(db(), L"SELECT GROUP1 FROM CLIENTS WHERE CLMACADD = ?");
    query.execute({std::wstring(mac)});
    return query.fetch() ? query.get_text(1).value_or(L"(null)") : L"(none)";
  }

  std::vector<std::wstring> LoggedActions() { return scope_testing::LoggedActions(db()); }

  // A refusal the engine raises when a row of `mac` is changed.
  void RefuseChangesOf(const wchar_t* mac) {
    const std::wstring quoted = L"'" + std::wstring(mac) + L"'";
    if (engine() == odbc::Engine::sqlite) {
      db().execute(L"CREATE TRIGGER refuse BEFORE UPDATE ON CLIENTS WHEN OLD.CLMACADD = " + quoted +
                   L" BEGIN SELECT RAISE(ABORT, 'client refused'); END");
    } else {
      db().execute(L"CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF OLD.CLMACADD = " + quoted +
                   L" THEN RAISE EXCEPTION 'client refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
      db().execute(L"CREATE TRIGGER refuse BEFORE UPDATE ON CLIENTS FOR EACH ROW EXECUTE FUNCTION refuse()");
    }
  }

  CNode* north_ = nullptr;
};

TEST_P(ScopePaneTest, BuildsTheTreeInTheConsole) {
  auto& console = driver_->console();
  // The strips of the scope images: 52 pictures, green shows through.
  ASSERT_EQ(driver_->children(driver_->root()).size(), 1u);
  const HSCOPEITEM lab = driver_->children(driver_->root()).front();
  EXPECT_EQ(lab, Item(databaseNode_));
  EXPECT_EQ(driver_->scope_text(lab), L"Lab");
  const HSCOPEITEM manager = driver_->child_named(lab, L"Client Manager");
  ASSERT_NE(manager, 0u);
  EXPECT_EQ(driver_->child_named(manager, L"North"), Item(north_));
  EXPECT_EQ(console.scope_item(Item(north_))->open_image, 3);
  EXPECT_EQ(console.count("IConsoleNameSpace::InsertItem"), 3);

  // A data object makes its node the current one.
  driver_->scope_data_object(Item(north_));
  EXPECT_EQ(scope_->GetCurrentNode(), north_);
  EXPECT_EQ(scope_->GetClientManagerNode(), north_->m_pParent);
  driver_->scope_data_object(driver_->root());
  EXPECT_EQ(scope_->GetCurrentNode(), nullptr);

  std::vector<CNode*> clients;
  CComponentData::CollectClientNodes(databaseNode_, clients);
  EXPECT_EQ(clients.size(), 2u);
  EXPECT_TRUE(boxes_.empty());
}

TEST_P(ScopePaneTest, ExpandingTheRootAgainInsertsTheDatabasesItHolds) {
  // The console's tree is emptied, as when a console file reopens; the
  // nodes stay the snap-in's.
  static_cast<IConsoleNameSpace2&>(driver_->console()).DeleteItem(driver_->root(), FALSE);
  scope_->Root().m_bExpanded = false;
  ASSERT_EQ(driver_->expand(driver_->root()), S_OK);
  ASSERT_EQ(driver_->children(driver_->root()).size(), 1u);
  EXPECT_EQ(driver_->scope_text(driver_->children(driver_->root()).front()), L"Lab");
}

TEST_P(ScopePaneTest, RenamingAGroupRewritesEveryClientOfItAndLogsOnce) {
  ASSERT_EQ(Rename(north_, L"West"), S_OK);
  EXPECT_EQ(Group1(L"0A0000000001"), L"West");
  EXPECT_EQ(Group1(L"0A0000000026"), L"West");
  EXPECT_EQ(Group1(L"0A0000000005"), L"South");
  const std::vector<std::wstring> actions = LoggedActions();
  EXPECT_EQ(std::count(actions.begin(), actions.end(), kRenamed), 1);
  EXPECT_EQ(driver_->scope_text(Item(north_)), L"West");
  for (const auto& client : north_->Children()) EXPECT_EQ(client->m_pClientInfo->GROUP[0], L"West");
  EXPECT_TRUE(boxes_.empty());
}

TEST_P(ScopePaneTest, RenamingToUnassignedEmptiesTheField) {
  ASSERT_EQ(Rename(north_, L"Unassigned"), S_OK);
  EXPECT_EQ(Group1(L"0A0000000001"), L"(null)");
  EXPECT_EQ(north_->Children().front()->m_pClientInfo->GROUP[0], L"");
}

TEST_P(ScopePaneTest, ARefusedClientLeavesTheWholeGroupAsItWas) {
  RefuseChangesOf(L"0A0000000026");
  EXPECT_EQ(Rename(north_, L"West"), S_FALSE);
  EXPECT_EQ(Group1(L"0A0000000001"), L"North");
  EXPECT_EQ(Group1(L"0A0000000026"), L"North");
  const std::vector<std::wstring> actions = LoggedActions();
  EXPECT_EQ(std::count(actions.begin(), actions.end(), kRenamed), 0);
  EXPECT_EQ(driver_->scope_text(Item(north_)), L"North");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].text.find(L"client refused"), std::wstring::npos) << std::string(boxes_[0].text.begin(), boxes_[0].text.end());
  EXPECT_EQ(boxes_[0].caption, L"Tolmira Warning");
}

TEST_P(ScopePaneTest, ANameWithAQuoteIsRefusedAndNothingIsStored) {
  EXPECT_EQ(Rename(north_, L"O'Brien"), S_FALSE);
  EXPECT_EQ(Rename(north_, L"   "), S_FALSE);
  EXPECT_EQ(Group1(L"0A0000000001"), L"North");
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].text,
            L"Group names must contain more than just spaces and cannot use the following characters: ' |");
  EXPECT_EQ(boxes_[0].caption, L"Tolmira Warning");
}

TEST_P(ScopePaneTest, ARenameNeedsBothRights) {
  const struct {
    const wchar_t* rights;
    const wchar_t* refusal;
  } cases[] = {
      {L"CHGCLINFO = 1",
       L"You do not have permission to create or modify client groups.  Please contact your administrator to obtain "
       L"permission."},
      {L"CHGCLGRP = 1",
       L"You do not have permission to modify client information, including the groups they belong to.  Please "
       L"contact your administrator to obtain permission."},
  };
  for (const auto& c : cases) {
    db().execute(L"UPDATE PERMISS SET ADMIN = 0, CHGCLGRP = 0, CHGCLINFO = 0");
    db().execute(std::wstring(L"UPDATE PERMISS SET ") + c.rights);
    std::vector<DialogShown> shown;
    AnswerNextDialog("ok", shown);
    EXPECT_EQ(Rename(north_, L"West"), S_FALSE);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"No Tolmira Permissions");
    EXPECT_EQ(shown[0].text, c.refusal);
    EXPECT_EQ(Group1(L"0A0000000001"), L"North");
    EXPECT_EQ(driver_->scope_text(Item(north_)), L"North");
  }
  // With both, the rename goes through.
  db().execute(L"UPDATE PERMISS SET CHGCLGRP = 1, CHGCLINFO = 1");
  EXPECT_EQ(Rename(north_, L"West"), S_OK);
  EXPECT_EQ(Group1(L"0A0000000001"), L"West");
}

TEST_P(ScopePaneTest, ALevelThatNamesNoKnownColumnIsRefused) {
  db().execute(L"UPDATE CLNTVIEW SET GROUP1 = 'group5' WHERE VIEWNAME = 'All Clients'");
  EXPECT_EQ(Rename(north_, L"West"), S_FALSE);
  EXPECT_EQ(Group1(L"0A0000000001"), L"North");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, L"Tolmira Warning");
}

TEST_P(ScopePaneTest, AnyOtherNodeSimplyTakesTheNewName) {
  CNode* manager = north_->m_pParent;
  EXPECT_EQ(Rename(manager, L"Terminals"), S_OK);
  EXPECT_EQ(driver_->scope_text(Item(manager)), L"Terminals");
  const std::vector<std::wstring> actions = LoggedActions();
  EXPECT_EQ(std::count_if(actions.begin(), actions.end(),
                          [](const std::wstring& action) { return action.starts_with(L"Changed group name"); }),
            0);
}

TEST_P(ScopePaneTest, DeletingADatabaseNodeAsksThenRemovesItFromTheConsoleOnly) {
  std::vector<DialogShown> shown;
  AnswerNextDialog("no", shown);
  EXPECT_EQ(driver_->notify_scope(Item(databaseNode_), MMCN_DELETE), S_OK);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"Confirm Remove");
  EXPECT_EQ(shown[0].text, L"Are you sure you want to remove the database \"Lab\" from the MMC console?");
  EXPECT_EQ(driver_->children(driver_->root()).size(), 1u);

  AnswerNextDialog("yes", shown);
  EXPECT_EQ(driver_->notify_scope(Item(databaseNode_), MMCN_DELETE), S_OK);
  EXPECT_TRUE(driver_->children(driver_->root()).empty());
  EXPECT_TRUE(scope_->Root().Children().empty());
  EXPECT_EQ(driver_->console().count("IConsoleNameSpace::DeleteItem"), 1);
  // The database is untouched.
  EXPECT_EQ(Group1(L"0A0000000001"), L"North");
}

TEST_P(ScopePaneTest, AnInstanceThatFailedToStartLeavesTheSharedDatabaseObjectAlone) {
  IDatabaseComponent* shared = scope_->Database();
  ASSERT_NE(shared, nullptr);
  // Handed an object that is no console, a second instance gives up before
  // it takes a reference to the database object.
  auto* failed = new CComponentData();
  EXPECT_EQ(failed->Initialize(static_cast<IComponentData*>(scope_)), E_NOINTERFACE);
  failed->Release();
  ASSERT_EQ(GetQuillaneApp().m_pDatabase, shared);
  // The first instance still reads through it.
  std::list<tag_VIEWINFO>* views = nullptr;
  EXPECT_TRUE(shared->GetViewList(databaseNode_->m_pDatabaseHandle, &views));
}

TEST_P(ScopePaneTest, GroupFieldsFollowTheViewLevels) {
  tag_VIEWINFO view;
  view.LEVELS = 3;
  view.GROUP = {L"OS", L"Image", L"group3"};
  CLIENTINFO client;
  std::array<std::wstring*, 3> fields;
  ASSERT_TRUE(CComponentData::GetViewGroupFields(view, client, fields));
  EXPECT_EQ(fields[0], &client.OS);
  EXPECT_EQ(fields[1], &client.IMAGE);
  EXPECT_EQ(fields[2], &client.GROUP[2]);
  view.GROUP[1] = L"image";  // exact case only
  EXPECT_FALSE(CComponentData::GetViewGroupFields(view, client, fields));
  view.LEVELS = 1;
  ASSERT_TRUE(CComponentData::GetViewGroupFields(view, client, fields));
  EXPECT_EQ(fields[1], nullptr);
}

TOLMIRA_DB_TEST_SUITE(ScopePaneTest);

}  // namespace
