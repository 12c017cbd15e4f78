// The editing side of the result pane, on both engines: the console verbs
// and the toolbar of each selection, clients dropped on a group, and the
// deletion of each kind of result item with its rights, refusals and
// confirmations.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "console/scope/tests/result_pane_fixture.h"
#include "console/tree/DataObject.h"
#include "console/tree/DataObjectExtract.h"
#include "console/util/system/RegistrySettings.h"
#include "platform/com/task_memory.h"
#include "platform/fs/files/file_content.h"
#include "platform/fs/files/file_ops.h"
#include "platform/mmc/console/console_controls.h"
#include "platform/odbc/statement/statement.h"
#include "platform/text/text.h"

namespace {

using scope_testing::AnswerNextDialog;
using scope_testing::DialogShown;

// Answers the modal dialogs that come one after the other with `buttons`,
// in order.
void AnswerDialogs(std::vector<const char*> buttons, std::vector<DialogShown>& shown) {
  // Only one answer is armed at a time. Each dialog's callback arms the next answer with the
  // remaining buttons, so {"yes", "no", "yesToAll"} answers three dialogs in that order. An empty
  // list arms nothing.
  if (buttons.empty()) return;
  const char* first = buttons.front();
  buttons.erase(buttons.begin());
  // `buttons` is captured by value because the callback runs after this call has returned. `shown`
  // is captured by reference and must outlive every dialog.
  AnswerNextDialog(first, shown, [buttons, &shown](QWidget&) {
    if (!buttons.empty()) AnswerDialogs(buttons, shown);
  });
}

class ResultActionsTest : public result_testing::ResultPaneTest {
 protected:
  // The commands of the buttons the toolbar shows now.
  std::set<int> VisibleButtons() const {
    std::set<int> visible;
    const auto& toolbars = driver_->console().toolbars();
    // No toolbar, or a first toolbar that is not attached to the console, counts as no visible
    // buttons. Only the first toolbar is read.
    if (toolbars.empty() || !driver_->console().is_attached(*toolbars.front())) return visible;
    for (const auto& button : toolbars.front()->buttons()) {
      if (!button.hidden) visible.insert(button.command);
    }
    return visible;
  }
  bool Verb(MMC_CONSOLE_VERB verb, MMC_BUTTON_STATE state) const { return driver_->console().verb_state(verb, state); }

  std::wstring Text(const wchar_t* sql) {
    tolmira::odbc::Statement query(db(), sql);
    query.execute({});
    return query.fetch() ? query.get_text(1).value_or(L"<null>") : L"<none>";
  }
  // -1 stands for a query that gave no value, which no COUNT can return.
  std::int64_t Count(const wchar_t* sql) { return db().query_int64(sql).value_or(-1); }

  // Reads the folder's list again, as the Refresh verb does.
  void Refresh(CNode* folder) {
    // A folder must be selected before MMCN_REFRESH is sent, because the notification goes to the
    // current selection.
    ASSERT_EQ(driver_->select(Item(folder)), S_OK);
    ASSERT_EQ(driver_->notify_results(MMCN_REFRESH), S_OK);
  }

  // Selects the items at `indexes` of the node's list and deletes them.
  HRESULT DeleteItems(CNode* folder, const std::vector<int>& indexes) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void, and this one returns the HRESULT of the delete.
    EXPECT_EQ(driver_->select(Item(folder)), S_OK);
    EXPECT_EQ(driver_->select_results(indexes), S_OK);
    return driver_->notify_results(MMCN_DELETE);
  }
};

TEST_P(ResultActionsTest, VerbsFollowTheSelection) {
  // A group as scope item: Properties is the default verb, Paste and Rename are enabled, and Copy
  // is hidden.
  ASSERT_EQ(driver_->select(Item(east_)), S_OK);
  EXPECT_EQ(driver_->console().default_verb(), MMC_VERB_PROPERTIES);
  EXPECT_TRUE(Verb(MMC_VERB_PASTE, ENABLED)) << "a group takes pasted clients";
  EXPECT_TRUE(Verb(MMC_VERB_RENAME, ENABLED));
  EXPECT_TRUE(Verb(MMC_VERB_COPY, HIDDEN));

  // A single client enables Copy while keeping it hidden, enables Cut and Delete, and neither
  // pastes nor renames.
  ASSERT_EQ(driver_->select_results({0}), S_OK);  // one client
  EXPECT_TRUE(Verb(MMC_VERB_COPY, ENABLED));
  EXPECT_TRUE(Verb(MMC_VERB_COPY, HIDDEN)) << "one client copies without showing the verb";
  EXPECT_TRUE(Verb(MMC_VERB_CUT, ENABLED));
  EXPECT_TRUE(Verb(MMC_VERB_DELETE, ENABLED));
  EXPECT_TRUE(Verb(MMC_VERB_PASTE, HIDDEN));
  EXPECT_FALSE(Verb(MMC_VERB_RENAME, ENABLED));

  // Two selected clients are treated as type 7, which is not deletable or refreshable but shows
  // Copy.
  ASSERT_EQ(driver_->select_results({0, 1}), S_OK);  // two clients: type 7
  EXPECT_TRUE(Verb(MMC_VERB_COPY, ENABLED));
  EXPECT_FALSE(Verb(MMC_VERB_COPY, HIDDEN));
  EXPECT_FALSE(Verb(MMC_VERB_REFRESH, ENABLED)) << "several clients are not refreshed";
  EXPECT_FALSE(Verb(MMC_VERB_DELETE, ENABLED)) << "type 7 is not in the deletable list";

  ASSERT_EQ(driver_->select(Item(Folder(NODETYPE_REPORT_MANAGER))), S_OK);
  EXPECT_TRUE(Verb(MMC_VERB_REFRESH, HIDDEN)) << "the Report Manager is not refreshed";
}

TEST_P(ResultActionsTest, TheToolbarShowsTheButtonsOfTheSelectedType) {
  constexpr int kWizard = 32768, kView = 32783, kNewView = 32774, kNewGroup = 32769, kRefresh = 32781,
                kFindAll = 32812, kFindNew = 32779, kAddClient = 32789, kShadow = 32786, kChangeInfo = 32790,
                kReboot = 32784, kShutdown = 32809, kWake = 32785, kProperties = 32780, kRebuild = 32808,
                kNewPackage = 32771, kSchedule = 32773;
  ASSERT_EQ(driver_->console().toolbars().size(), 1u);
  // All 26 buttons are added to the single toolbar, and each selection only hides or shows them.
  EXPECT_EQ(driver_->console().toolbars().front()->buttons().size(), 26u);

  const std::set<int> clientTree = {kWizard, kView, kNewView, kFindAll, kFindNew, kAddClient};
  // north_ is a first-level group in a two-level view, so it adds kNewGroup to the client-tree
  // buttons. east_ is on the last level and does not.
  ASSERT_EQ(driver_->select(Item(north_)), S_OK);
  std::set<int> expected = clientTree;
  expected.insert(kNewGroup);
  EXPECT_EQ(VisibleButtons(), expected) << "a level-1 group of a two-level view takes new groups";
  ASSERT_EQ(driver_->select(Item(east_)), S_OK);
  EXPECT_EQ(VisibleButtons(), clientTree) << "the last level takes no new groups";

  // One client by its OS, case-sensitively.
  const struct {
    const wchar_t* os;
    std::set<int> buttons;
  } clients[] = {
      {L"CE", {kRefresh, kChangeInfo, kReboot, kShutdown, kWake, kProperties}},
      {L"ZQ", {kReboot, kProperties}},
      {L"LX", {kRefresh, kShadow, kReboot, kWake, kProperties}},
      {L"ce", {kRefresh, kShadow, kChangeInfo, kReboot, kShutdown, kWake, kProperties}},
  };
  CNode* alpha = east_->Children()[0].get();
  for (const auto& c : clients) {
    // The OS is changed on the in-memory node, not in the database, and selecting the client again
    // rebuilds the buttons from it.
    alpha->m_pClientInfo->OS = c.os;
    ASSERT_EQ(driver_->select_results({0}), S_OK);
    expected = clientTree;
    expected.insert(c.buttons.begin(), c.buttons.end());
    // The message narrows the two ASCII characters of the OS one by one, so a failure names the
    // case.
    EXPECT_EQ(VisibleButtons(), expected) << std::string(c.os, c.os + 2);
  }
  ASSERT_EQ(driver_->select_results({0, 1}), S_OK);
  // Two clients show only kWizard, kRefresh and kAddClient, none of the client-tree set apart from
  // kWizard and kAddClient.
  EXPECT_EQ(VisibleButtons(), (std::set<int>{kWizard, kRefresh, kAddClient})) << "two clients: type 7";

  ASSERT_EQ(driver_->select(Item(Folder(NODETYPE_CATEGORY))), S_OK);
  EXPECT_EQ(VisibleButtons(), (std::set<int>{kWizard, kRebuild, kNewPackage, kSchedule, kProperties}));
}

TEST_P(ResultActionsTest, TheMenuOfAResultItemFollowsItsKindAndTheClientsSystem) {
  // Collects the command ids of the result menu in menu order, so each expectation checks both the
  // set of commands and their order.
  const auto commands = [this] {
    std::vector<long> ids;
    for (const auto& item : driver_->result_menu()) ids.push_back(item.command);
    return ids;
  };
  const struct {
    const wchar_t* os;
    std::vector<long> commands;
  } clients[] = {
      {L"CE", {32790, 32859, 32784, 32781, 32809, 32785, 32780}},
      {L"ZQ", {32784, 32780}},
      {L"LX", {32859, 32784, 32781, 32786, 32785, 32780}},
      {L"ce", {32790, 32859, 32784, 32781, 32786, 32809, 32785, 32780}},
  };
  ASSERT_EQ(driver_->select(Item(east_)), S_OK);
  for (const auto& c : clients) {
    east_->Children()[0]->m_pClientInfo->OS = c.os;
    ASSERT_EQ(driver_->select_results({0}), S_OK);
    EXPECT_EQ(commands(), c.commands) << std::string(c.os, c.os + 2);
  }
  ASSERT_EQ(driver_->select_results({0, 1}), S_OK);
  // Two clients selected together give an empty result menu.
  EXPECT_TRUE(commands().empty()) << "several clients get no items";

  CNode* views = Folder(NODETYPE_CLIENT_VIEWS);
  ASSERT_EQ(driver_->select(Item(views)), S_OK);
  ASSERT_EQ(driver_->select_results({0}), S_OK);
  EXPECT_EQ(commands(), (std::vector<long>{32783, 32780}));
  ASSERT_EQ(driver_->select(Item(Folder(NODETYPE_SUBNETS))), S_OK);
  ASSERT_EQ(driver_->select_results({0}), S_OK);
  EXPECT_EQ(commands(), (std::vector<long>{32780}));
}

TEST_P(ResultActionsTest, SetCurrentViewFromTheViewsMenuRebuildsTheClientTree) {
  // A view with only GROUP1 has one level. Refreshing the views folder makes it appear before it
  // is looked up by name, since its position in the list is not assumed.
  db().execute(L"INSERT INTO CLNTVIEW (VIEWNAME, GROUP1) VALUES ('By Building', 'group1')");
  CNode* views = Folder(NODETYPE_CLIENT_VIEWS);
  ASSERT_EQ(driver_->select(Item(views)), S_OK);
  ASSERT_EQ(driver_->notify_results(MMCN_REFRESH), S_OK);
  int index = -1;
  for (std::size_t i = 0; i < views->Children().size(); ++i) {
    if (std::wstring(views->Children()[i]->m_szName) == L"By Building") index = static_cast<int>(i);
  }
  ASSERT_GE(index, 0);
  ASSERT_EQ(driver_->select_results({index}), S_OK);
  // Running this command on the selected view stores it as the user's VIEWNAME and rebuilds the
  // client tree. Under the one-level view, North's children are clients rather than subgroups.
  ASSERT_EQ(driver_->result_command(32783), S_OK);
  EXPECT_EQ(Text(L"SELECT VIEWNAME FROM PERMISS"), L"By Building");
  CNode* manager = Folder(NODETYPE_CLIENT_MANAGER);
  ASSERT_NE(manager, nullptr);
  CNode* north = Child(manager, L"North");
  ASSERT_NE(north, nullptr);
  EXPECT_EQ(north->m_nChildItemType, NODETYPE_CLIENT) << "one level: the clients are below the building";
}

TEST_P(ResultActionsTest, RebuildingTheBootFloppiesAsksAndQueuesTheCommand) {
  ASSERT_EQ(driver_->select(Item(Folder(NODETYPE_SOFTWARE_MANAGER))), S_OK);
  // The first click is answered No. Only the confirmation is shown and RTPEND stays empty. A Yes
  // then queues one RebuildBootFloppy row with no client MAC.
  tolmira::ui::SetMessageBoxAnswerer([this](const tolmira::ui::MessageBoxRequest& request) {
    boxes_.push_back(request);
    return tolmira::ui::IDNO;
  });
  ASSERT_EQ(driver_->click_button(32808), S_OK);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM RTPEND"), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_TRUE(boxes_[0].text.starts_with(L"Boot floppies are used by Tolmira's PXE services"));
  EXPECT_TRUE(boxes_[0].text.ends_with(L"\n\nWould you like to rebuild the boot floppies?"));
  tolmira::ui::SetMessageBoxAnswerer([](const tolmira::ui::MessageBoxRequest&) { return tolmira::ui::IDYES; });
  ASSERT_EQ(driver_->click_button(32808), S_OK);
  EXPECT_EQ(Text(L"SELECT ACTION FROM RTPEND"), L"RebuildBootFloppy");
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM RTPEND WHERE CLMACADD IS NULL OR CLMACADD = ''"), 1);
}

TEST_P(ResultActionsTest, AClientDroppedOnAFirstLevelGroupKeepsItsSecondLevelValue) {
  CNode* south = Child(manager_, L"South");
  ASSERT_EQ(driver_->select(Item(east_)), S_OK);
  ASSERT_EQ(driver_->select_results({1}), S_OK);  // Zulu, North/East
  tolmira::mmc::ComRef<IDataObject> zulu = driver_->selection_data_object();

  // Pasting on the Client Manager itself is refused, and pasting on the client's own group changes
  // nothing. Both return S_FALSE and leave GROUP1 as North.
  EXPECT_EQ(driver_->paste(Item(manager_), zulu.get()), S_FALSE) << "clients go onto groups only";
  EXPECT_EQ(driver_->paste(Item(east_), zulu.get()), S_FALSE) << "its own group: nothing to do";
  EXPECT_EQ(Text(L"SELECT GROUP1 FROM CLIENTS WHERE CLNAME = 'Zulu'"), L"North");

  // Dropped on first-level South, the client keeps its second-level East, giving South/East. The
  // missing South/East node is created, the client leaves east_, the scope selection moves to the
  // new node, and one LOG row records the move.
  ASSERT_EQ(driver_->paste(Item(south), zulu.get()), S_OK);
  EXPECT_EQ(Text(L"SELECT GROUP1 || '/' || GROUP2 FROM CLIENTS WHERE CLNAME = 'Zulu'"), L"South/East");
  CNode* southEast = Child(south, L"East");
  ASSERT_NE(southEast, nullptr) << "the missing subgroup is made";
  ASSERT_EQ(southEast->Children().size(), 1u);
  EXPECT_EQ(std::wstring(southEast->Children()[0]->m_szName), L"Zulu");
  EXPECT_EQ(east_->Children().size(), 1u);
  EXPECT_EQ(driver_->console().scope_selections().back(), Item(southEast));
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM LOG WHERE CLMACADD = '0A0000000026'"), 1) << "the move is logged";
}

TEST_P(ResultActionsTest, DroppingClientsNeedsTheRightToChangeClientInformation) {
  // With ADMIN and CHGCLINFO both cleared, the paste is refused through the permission message,
  // which "ok" dismisses. Neither client moves, so South still holds only 1 client.
  db().execute(L"UPDATE PERMISS SET ADMIN = 0, CHGCLINFO = 0");
  ASSERT_EQ(driver_->select(Item(east_)), S_OK);
  ASSERT_EQ(driver_->select_results({0, 1}), S_OK);
  tolmira::mmc::ComRef<IDataObject> both = driver_->selection_data_object();
  std::vector<DialogShown> shown;
  AnswerNextDialog("ok", shown);
  EXPECT_EQ(driver_->paste(Item(Child(manager_, L"South")), both.get()), S_FALSE);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"No Tolmira Permissions");
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLIENTS WHERE GROUP1 = 'South'"), 1);
}

TEST_P(ResultActionsTest, DeletingClientsAsksForEachUntilYesToAll) {
  for (const auto& [mac, name] : {std::pair{L"0A0000000002", L"Bravo"}, std::pair{L"0A0000000003", L"Charlie"}}) {
    db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, GROUP1, GROUP2, OS) VALUES (?, ?, 'North', 'East', 'CE')",
                 {mac, name});
  }
  // Pending updates are removed first so that no client is held back by them, and every answer
  // decides the outcome alone.
  db().execute(L"DELETE FROM PENDING");
  Refresh(east_);
  ASSERT_EQ(east_->Children().size(), 4u);
  std::vector<std::wstring> names;
  // The names are recorded in display order, so the survivor can be checked by position.
  for (const auto& child : east_->Children()) names.push_back(child->m_szName);

  std::vector<DialogShown> shown;
  // Answers: yes deletes item 0, no keeps item 1, and yesToAll at item 2 deletes items 2 and 3
  // without a fourth question. names[1] is the only one left.
  AnswerDialogs({"yes", "no", "yesToAll"}, shown);
  EXPECT_EQ(DeleteItems(east_, {0, 1, 2, 3}), S_OK);
  EXPECT_EQ(shown.size(), 3u) << "Yes to All asks no more";
  ASSERT_EQ(east_->Children().size(), 1u);
  EXPECT_EQ(std::wstring(east_->Children()[0]->m_szName), names[1]);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLIENTS WHERE GROUP2 = 'East'"), 1);
}

// After Yes to All the clients go to the database together: the one that
// a pending update still names stays, with its own warning, and the others go.
TEST_P(ResultActionsTest, ClientsDeletedTogetherAfterYesToAllKeepTheOneAnUpdateNames) {
  for (const auto& [mac, name] : {std::pair{L"0A0000000002", L"Bravo"}, std::pair{L"0A0000000003", L"Charlie"}}) {
    db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, GROUP1, GROUP2, OS) VALUES (?, ?, 'North', 'East', 'CE')",
                 {mac, name});
  }
  db().execute(L"DELETE FROM PENDING");
  // Only Charlie has a pending update. Yes to All is given at the first question, so the four
  // clients are deleted as one batch, and just Charlie is kept, with one warning box.
  db().execute(L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, STATUS) VALUES ('0A0000000003', 'Writer', 'PENDING')");
  Refresh(east_);
  ASSERT_EQ(east_->Children().size(), 4u);
  boxes_.clear();
  std::vector<DialogShown> shown;
  AnswerDialogs({"yesToAll"}, shown);
  EXPECT_EQ(DeleteItems(east_, {0, 1, 2, 3}), S_OK);
  EXPECT_EQ(shown.size(), 1u);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text,
            L"'Charlie' cannot be deleted because there are one or more pending updates for it in the Update Manager.  "
            L"Please delete all pending updates before deleting 'Charlie'.");
  ASSERT_EQ(east_->Children().size(), 1u);
  EXPECT_EQ(std::wstring(east_->Children()[0]->m_szName), L"Charlie");
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLIENTS WHERE GROUP2 = 'East'"), 1);
}

// The cases run in order on the same database. The first removes the real-time commands, leaving
// the fixture's pending updates to block Alpha. The second queues a Reboot and then clears
// PENDING, so the command is the only thing blocking Alpha.
TEST_P(ResultActionsTest, AClientWithPendingUpdatesOrCommandsStaysWithItsOwnWarning) {
  const struct {
    const wchar_t* setup;
    std::wstring warning;
  } cases[] = {
      {L"DELETE FROM RTPEND",
       L"'Alpha' cannot be deleted because there are one or more pending updates for it in the Update Manager.  "
       L"Please delete all pending updates before deleting 'Alpha'."},
      {L"INSERT INTO RTPEND (CLMACADD, ACTION) VALUES ('0A0000000001', 'Reboot')",
       L"'Alpha' cannot be deleted because one or more real-time commands for it (e.g. reboot, shut-down, etc.) are "
       L"waiting to be processed by the Tolmira Service."},
  };
  for (const auto& c : cases) {
    db().execute(c.setup);
    // 'I' marks the INSERT case, which also needs PENDING cleared so that the real-time warning is
    // the one shown.
    if (c.setup[0] == L'I') db().execute(L"DELETE FROM PENDING");
    boxes_.clear();
    std::vector<DialogShown> shown;
    AnswerNextDialog("yes", shown);
    // Alpha is confirmed, but the block wins: its row stays and east_ still lists both clients.
    EXPECT_EQ(DeleteItems(east_, {0}), S_OK);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, c.warning);
    EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLIENTS WHERE CLNAME = 'Alpha'"), 1);
    EXPECT_EQ(east_->Children().size(), 2u);
  }
}

TEST_P(ResultActionsTest, DeletingAnUpdateOfATemporaryPackageRemovesThePackageItsFilesAndThePxeFiles) {
  // The category 'Hidden' marks Writer as the temporary package, so deleting its update also
  // deletes the package.
  db().execute(L"UPDATE SWPKGS SET SWPKGCAT = 'Hidden' WHERE SWPKGNAM = 'Writer'");
  // The MASTER repository's share, \\depot\master, where the platform maps it.
  const std::wstring masterPath = (root_.path() / "net" / "depot" / "master").wstring() + L"/";
  // The package script, its folder, and PXE files are created on the mapped master share.
  // pxe/00000005.bat must survive the delete, so only particular PXE files are removed, not whole
  // folders.
  for (const std::wstring file : {L"Writer.scr", L"Writer/setup.exe", L"pxe/00000001.bat", L"pxelogs/00000001.pnd",
                                  L"pxe/00000005.bat"}) {
    std::filesystem::create_directories(std::filesystem::path(masterPath + file).parent_path());
    ASSERT_EQ(tolmira::fs::replace_file(masterPath + file, "x"), 0);
  }
  CNode* updates = Folder(NODETYPE_UPDATE_MANAGER);
  ASSERT_EQ(driver_->expand(Item(updates)), S_OK);
  std::vector<DialogShown> shown;
  AnswerNextDialog("yes", shown);
  // After the update is deleted, PENDING is empty, the SWPKGS row is gone, and the script, folder
  // and listed PXE files no longer exist.
  EXPECT_EQ(DeleteItems(updates, {0}), S_OK);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM PENDING"), 0);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SWPKGS WHERE SWPKGNAM = 'Writer'"), 0);
  for (const std::wstring file : {L"Writer.scr", L"Writer", L"pxe/00000001.bat", L"pxelogs/00000001.pnd"}) {
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(masterPath + file))) << tolmira::text::narrow(file);
  }
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(masterPath + L"pxe/00000005.bat")));
}

TEST_P(ResultActionsTest, ASubnetDeletedWhoseReloadFailsLeavesTheListAllTheSame) {
  CNode* subnets = Folder(NODETYPE_SUBNETS);
  ASSERT_EQ(driver_->expand(Item(subnets)), S_OK);
  // The services cannot be told: the command table is gone.
  db().execute(L"DROP TABLE RTPEND");
  std::vector<DialogShown> shown;
  AnswerNextDialog("yes", shown);
  boxes_.clear();
  EXPECT_EQ(DeleteItems(subnets, {0}), S_OK);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SUBNET"), 0);
  // The list shows what the database holds, and the failure was shown.
  EXPECT_TRUE(driver_->console().result_items().empty());
  EXPECT_TRUE(subnets->Children().empty());
  EXPECT_EQ(boxes_.size(), 1u);
}

// No dialog answer is armed here, so the single box each case expects must be the refusal itself,
// shown before any confirmation.
TEST_P(ResultActionsTest, RefusalsBeforeAnyConfirmation) {
  CNode* updates = Folder(NODETYPE_UPDATE_MANAGER);
  ASSERT_EQ(driver_->expand(Item(updates)), S_OK);
  CNode* views = Folder(NODETYPE_CLIENT_VIEWS);
  ASSERT_EQ(driver_->expand(Item(views)), S_OK);
  CNode* repositories = Folder(NODETYPE_REPOSITORIES);
  ASSERT_EQ(driver_->expand(Item(repositories)), S_OK);
  const struct {
    const wchar_t* setup;
    CNode* folder;
    std::wstring box;
  } cases[] = {
      {L"UPDATE PENDING SET STATUS = 'INPROGRESS', UPDTYPE = 'LOGIN'", updates,
       L"One or more of the updates are IN-PROGRESS and do not occur via PXE.  These updates cannot be deleted.  If "
       L"you are trying to delete an IN-PROGRESS update that will not complete, please restart the Tolmira Service "
       L"to change its status."},
      {L"UPDATE PERMISS SET VIEWNAME = 'All Clients'", views,
       L"You cannot delete the view you are currently using.  Please switch to a different view first."},
      {L"UPDATE SWREPS SET SWREPNAME = 'master'", repositories, L"The Master Software Repository cannot be deleted."},
  };
  for (const auto& c : cases) {
    db().execute(c.setup);
    Refresh(c.folder);
    boxes_.clear();
    ASSERT_FALSE(c.folder->Children().empty());
    EXPECT_EQ(DeleteItems(c.folder, {0}), S_OK);
    ASSERT_EQ(boxes_.size(), 1u) << "no confirmation was asked";
    EXPECT_EQ(boxes_[0].text, c.box);
  }
  // Every refusal leaves its rows in place.
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM PENDING"), 1);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLNTVIEW WHERE VIEWNAME = 'All Clients'"), 1);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM SWREPS"), 1);
}

TEST_P(ResultActionsTest, DeletingTheLastDefaultConfigurationClearsTheDefaultImageParameter) {
  // DEFIMAGE 1 names configuration 1 as the default. Deleting that configuration, the only one,
  // removes its DEFIMAGE and DEFSWPKG rows and resets PARAMTR.DEFIMAGE to 0.
  db().execute(L"UPDATE PARAMTR SET DEFIMAGE = 1");
  db().execute(L"INSERT INTO DEFSWPKG (DEFIMGNUM, SWPKGNAME, SEQUENCE) VALUES (1, 'Writer', 1)");
  CNode* configurations = Folder(NODETYPE_DEFAULT_CONFIGURATIONS);
  ASSERT_EQ(driver_->expand(Item(configurations)), S_OK);
  std::vector<DialogShown> shown;
  AnswerNextDialog("yes", shown);
  EXPECT_EQ(DeleteItems(configurations, {0}), S_OK);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM DEFIMAGE"), 0);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM DEFSWPKG"), 0);
  EXPECT_EQ(Count(L"SELECT DEFIMAGE FROM PARAMTR"), 0);
  EXPECT_TRUE(configurations->Children().empty());
}

TEST_P(ResultActionsTest, AnAdministratorCannotDeleteHimself) {
  CNode* users = Folder(NODETYPE_USER_PERMISSIONS);
  ASSERT_EQ(driver_->expand(Item(users)), S_OK);
  std::vector<DialogShown> shown;
  AnswerNextDialog("yes", shown);
  // The single PERMISS row is the session's own user. Even after Yes, the delete is refused with
  // one box and the row stays.
  EXPECT_EQ(DeleteItems(users, {0}), S_OK);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text,
            L"You cannot delete yourself from the User Permissions table.  This can only be done from a different "
            L"administrator account.");
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM PERMISS"), 1);
}

TEST_P(ResultActionsTest, TheHandlersServicesFindFoldersQueueTheRebuildAndShowHelp) {
  ASSERT_EQ(driver_->select(Item(east_)), S_OK);
  // Only the Update Manager and Log Reports folders are found. Any other type gives null even when
  // that folder exists.
  EXPECT_EQ(scope_->GetFolderNode(NODETYPE_UPDATE_MANAGER), Folder(NODETYPE_UPDATE_MANAGER));
  EXPECT_EQ(scope_->GetFolderNode(NODETYPE_LOG_REPORTS), Folder(NODETYPE_LOG_REPORTS));
  EXPECT_EQ(scope_->GetFolderNode(NODETYPE_SUBNETS), nullptr) << "only updates and reports are looked up";

  // 0 means the rebuild was queued. Once the root is selected there is no database, so the call
  // returns 1 and shows the intercepted-null message.
  EXPECT_EQ(scope_->QueueBootFloppyRebuild(nullptr), 0);
  EXPECT_EQ(Text(L"SELECT ACTION FROM RTPEND"), L"RebuildBootFloppy");
  ASSERT_EQ(driver_->select(driver_->root()), S_OK);
  EXPECT_EQ(scope_->QueueBootFloppyRebuild(nullptr), 1) << "the root has no database";
  EXPECT_EQ(boxes_.back().text,
            L"A NULL pointer was passed but intercepted.  Please shutdown the program to avoid loss of data.");

  LPOLESTR helpFile = nullptr;
  // With no help folder in the registry the result is S_FALSE, and a null out-pointer gives
  // E_POINTER.
  EXPECT_EQ(scope_->GetHelpTopic(&helpFile), S_FALSE) << "no help folder is set";
  EXPECT_EQ(scope_->GetHelpTopic(nullptr), E_POINTER);
  tolmira::registry::Key key;
  key.create(tolmira::registry::HKEY_LOCAL_MACHINE, quillane::kProductKey);
  ASSERT_TRUE(quillane::RegSetString(tolmira::registry::HKEY_LOCAL_MACHINE, quillane::kProductKey,
                                     quillane::kHelpFilePath, L"/usr/share/tolmira/help"));
  // The returned path is allocated with task memory and must be freed by the caller with
  // CoTaskMemFree.
  ASSERT_EQ(scope_->GetHelpTopic(&helpFile), S_OK);
  EXPECT_EQ(std::wstring(helpFile), L"/usr/share/tolmira/help");
  CoTaskMemFree(helpFile);
  // The topic is appended to the help folder after "::/", as the expected string shows.
  scope_->ShowHelpTopic(L"Client Manager/clients.htm");
  ASSERT_FALSE(driver_->console().help_topics().empty());
  EXPECT_EQ(driver_->console().help_topics().back(), L"/usr/share/tolmira/help::/Client Manager/clients.htm");
}

// Unlike PermissionsTest, which is run only on SQLite, this suite is declared without an engine
// list.
TOLMIRA_DB_TEST_SUITE(ResultActionsTest);

}  // namespace
