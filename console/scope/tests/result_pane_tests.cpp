// The result pane and the scope menu of every node type, on both engines:
// the columns, items and status texts a node shows, the client count and
// when it is counted again, the one-shot web view, the data objects of one
// and of several selected items, and the menu items each node offers.
#include <gtest/gtest.h>

#include <numeric>

#include "console/app/SnapinIds.h"
#include "console/result/Component.h"
#include "console/scope/tests/result_pane_fixture.h"
#include "console/tree/DataObject.h"
#include "console/tree/DataObjectExtract.h"
#include "console/util/files/FileVersionText.h"
#include "platform/com/task_memory.h"
#include "platform/text/format.h"

namespace {

using quillane_testing::Header;
using result_testing::ResultPaneTest;

TEST_P(ResultPaneTest, ColumnsAndStatusTextsOfEveryNodeType) {
  const std::wstring version = L"|Version " + Version();
  const std::wstring server = databaseNode_->m_pConnectInfo->szServer;
  const struct Case {
    std::int32_t type;            // the first node of this type below "Lab" (0: the node named)
    CNode* node;
    std::size_t columns;
    std::wstring first;
    int totalWidth;
    std::wstring status;
  } cases[] = {
      {0, east_, 21, L"Name", 1829, L"Current View: All Clients|   Number of Clients: 2" + version},
      {0, north_, 2, L"Name", 530, L"Current View: All Clients|   Number of Clients: 2" + version},
      {0, manager_, 2, L"Name", 530, L"Current View: All Clients|   Number of Clients: 2" + version},
      {0, databaseNode_, 2, L"Name", 530, server + L"|%0" + version},
      {NODETYPE_SOFTWARE_MANAGER, nullptr, 3, L"Name", 440, L"|%0" + version},
      {NODETYPE_CATEGORY, nullptr, 6, L"Name", 710, L"|%0" + version},
      {NODETYPE_UPDATE_MANAGER, nullptr, 10, L"Scheduled Time", 1640, L"|%0" + version},
      {NODETYPE_REPORT_MANAGER, nullptr, 2, L"Name", 530, L"|%0" + version},
      {NODETYPE_CLIENT_LISTING, nullptr, 21, L"Name", 1829, L"Current View: All Clients|%0" + version},
      {NODETYPE_LOG_REPORT, nullptr, 8, L"Date", 1410, L"|%0" + version},
      {NODETYPE_USER_PERMISSIONS, nullptr, 17, L"Name", 1505, L"|%0" + version},
      {NODETYPE_SUBNETS, nullptr, 5, L"I.P. Address", 705, L"|%0" + version},
      {NODETYPE_GROUP_TYPES, nullptr, 2, L"Name", 520, L"|%0" + version},
      {NODETYPE_CLIENT_VIEWS, nullptr, 4, L"View Name", 480, L"|%0" + version},
      {NODETYPE_PREFERENCES, nullptr, 3, L"Preference", 1100, L"|%0" + version},
      {NODETYPE_REPOSITORIES, nullptr, 5, L"Name", 550, L"|%0" + version},
      {NODETYPE_DEFAULT_CONFIGURATIONS, nullptr, 6, L"Image Name", 525, L"|%0" + version},
      {NODETYPE_IP_RANGES, nullptr, 2, L"Start", 240, L"|%0" + version},
  };
  for (const Case& c : cases) {
    CNode* node = c.node != nullptr ? c.node : Folder(c.type);
    ASSERT_NE(node, nullptr) << c.type;
    SCOPED_TRACE(testing::Message() << "node type " << node->m_nNodeType);
    ASSERT_EQ(driver_->select(Item(node)), S_OK);
    // Every list has its entry but the IP ranges, whose file on the MASTER
    // repository's share does not exist.
    EXPECT_EQ(node->Children().empty(), c.type == NODETYPE_IP_RANGES);
    const std::vector<std::wstring> titles = Titles();
    ASSERT_EQ(titles.size(), c.columns);
    EXPECT_EQ(titles.front(), c.first);
    EXPECT_EQ(TotalWidth(), c.totalWidth);
    EXPECT_EQ(driver_->console().status_text(), c.status);
    EXPECT_EQ(driver_->console().result_items().size(), node->Children().size());
    for (const auto& column : driver_->console().columns()) EXPECT_EQ(column.format, LVCFMT_LEFT);
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_P(ResultPaneTest, ClientColumnsNameTheProductAndShowTheClientsTexts) {
  ASSERT_EQ(driver_->select(Item(east_)), S_OK);
  EXPECT_EQ(Titles()[8], L"Tolmira Agent");
  EXPECT_EQ(driver_->result_text(0, 0), L"Alpha");
  EXPECT_EQ(driver_->result_text(1, 0), L"Zulu");
  EXPECT_EQ(driver_->result_text(1, 4), L"CE");
  EXPECT_EQ(driver_->console().description_bar(), L"   Number of Clients: 2");
  EXPECT_EQ(driver_->view_options(), MMC_VIEW_OPTIONS_MULTISELECT);
}

TEST_P(ResultPaneTest, ScopeFoldersAreListedWithNameAndDescription) {
  ASSERT_EQ(driver_->select(Item(north_)), S_OK);
  ASSERT_EQ(driver_->console().result_items().size(), 1u);
  EXPECT_TRUE(driver_->console().result_items()[0].scope_item);
  EXPECT_EQ(driver_->result_text(0, 0), L"East");
  EXPECT_EQ(driver_->view_options(), MMC_VIEW_OPTIONS_NONE);
}

TEST_P(ResultPaneTest, DefaultConfigurationHeadersAreTheGroupTypesDescriptions) {
  ASSERT_EQ(driver_->select(Item(Folder(NODETYPE_DEFAULT_CONFIGURATIONS))), S_OK);
  EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"Image Name", L"Media Size", L"Building", L"Floor", L"Group 3", L"O.S."}));
  const std::vector<int> widths = {120, 65, 100, 100, 100, 40};
  for (std::size_t i = 0; i < widths.size(); ++i) EXPECT_EQ(driver_->console().columns()[i].width, widths[i]);
}

TEST_P(ResultPaneTest, TheClientCountStaysUntilAPasteComesFromOutside) {
  ASSERT_EQ(driver_->select(Item(east_)), S_OK);
  EXPECT_FALSE(Pane().NeedsRecount());
  // The whole view holds three clients, but the count stays the first one.
  ASSERT_EQ(driver_->select(Item(manager_)), S_OK);
  EXPECT_EQ(driver_->console().description_bar(), L"   Number of Clients: 2");
  // A paste query whose source is not one of this snap-in's data objects.
  ASSERT_EQ(driver_->select(Item(manager_)), S_OK);
  EXPECT_EQ(driver_->notify_results(MMCN_QUERY_PASTE, 0), S_FALSE);
  EXPECT_TRUE(Pane().NeedsRecount());
  ASSERT_EQ(driver_->select(Item(manager_)), S_OK);
  EXPECT_EQ(driver_->console().description_bar(), L"   Number of Clients: 3");
}

TEST_P(ResultPaneTest, AWebAddressIsShownOnceInsteadOfTheList) {
  east_->m_webAddress = L"http://10.0.0.1:5800/";
  east_->m_bWebViewOnce = true;
  ASSERT_EQ(driver_->select(Item(east_)), S_OK);
  EXPECT_EQ(driver_->view_type(), L"http://10.0.0.1:5800/");
  EXPECT_EQ(driver_->view_options(), MMC_VIEW_OPTIONS_NOLISTVIEWS);
  EXPECT_TRUE(driver_->console().result_items().empty());
  ASSERT_EQ(driver_->select(Item(north_)), S_OK);
  ASSERT_EQ(driver_->select(Item(east_)), S_OK);
  EXPECT_TRUE(driver_->view_type().empty());
  EXPECT_EQ(driver_->console().result_items().size(), 2u);
}

TEST_P(ResultPaneTest, SelectedItemsGiveDataObjectsOfOneOrOfSeveral) {
  ASSERT_EQ(driver_->select(Item(east_)), S_OK);
  ASSERT_EQ(driver_->select_results({1}), S_OK);
  EXPECT_EQ(Pane().SelectedNode(), east_->Children()[1].get());
  tolmira::mmc::ComRef<IDataObject> one = driver_->selection_data_object();
  CDataObject* single = ExtractDataObjectContainer(one.get(), false);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->GetType(), CCT_RESULT);
  EXPECT_EQ(single->GetNodeType(), NODETYPE_CLIENT);
  EXPECT_EQ(single->GetCookieNode(), east_->Children()[1].get());

  ASSERT_EQ(driver_->select_results({0, 1}), S_OK);
  EXPECT_EQ(Pane().SelectedNode(), east_->Children()[0].get());
  tolmira::mmc::ComRef<IDataObject> several = driver_->selection_data_object();
  CDataObject* multi = ExtractDataObjectContainer(several.get(), false);
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(multi->GetNodeType(), 7);  // several clients
  EXPECT_EQ(multi->GetCookie(), MMC_MULTI_SELECT_COOKIE);
  ASSERT_EQ(multi->GetNodeCount(), 2);
  EXPECT_EQ(multi->GetNode(1), east_->Children()[1].get());
}

TEST_P(ResultPaneTest, DoubleClickOpensFoldersAndRefreshRebuildsThroughTheParent) {
  ASSERT_EQ(driver_->select(Item(manager_)), S_OK);
  ASSERT_EQ(driver_->select_results({0}), S_OK);
  const std::size_t before = driver_->console().scope_selections().size();
  EXPECT_EQ(driver_->notify_results(MMCN_DBLCLICK), S_OK);
  ASSERT_EQ(driver_->console().scope_selections().size(), before + 1);
  EXPECT_EQ(driver_->console().scope_selections().back(), Item(north_));

  // The IP ranges are read from a file on the MASTER repository's share;
  // the range stands in the folder as that reading puts it there.
  CNode* ranges = Folder(NODETYPE_IP_RANGES);
  NODEINFO header = Header(L"10.0.0.10 - 10.0.0.20", NODETYPE_IP_RANGE, ranges);
  scope_->CreateNode(ranges, &header, false, false)->SetColumnText(0, L"10.0.0.10");
  ASSERT_EQ(driver_->select(Item(ranges)), S_OK);
  ASSERT_EQ(driver_->console().result_items().size(), 1u);
  ASSERT_EQ(driver_->select_results({0}), S_OK);
  // Double-click opens the range's dialog, here cancelled.
  std::vector<scope_testing::DialogShown> shown;
  scope_testing::AnswerNextDialog("cancel", shown);
  EXPECT_EQ(driver_->notify_results(MMCN_DBLCLICK), S_FALSE);
  EXPECT_EQ(shown.size(), 1u);
  // Refreshing an IP range rebuilds its folder (its populate operation reads
  // the list again) and selects the folder.
  EXPECT_EQ(driver_->notify_results(MMCN_REFRESH), S_OK);
  EXPECT_EQ(driver_->console().scope_selections().back(), Item(ranges));
  // A client is refreshed through its group, whose populate operation
  // rebuilds the list: each client is listed once.
  ASSERT_EQ(driver_->select(Item(east_)), S_OK);
  ASSERT_EQ(driver_->select_results({0}), S_OK);
  EXPECT_EQ(driver_->notify_results(MMCN_REFRESH), S_OK);
  EXPECT_EQ(driver_->console().scope_selections().back(), Item(east_));
  EXPECT_EQ(east_->Children().size(), 2u);
  EXPECT_EQ(driver_->console().result_items().size(), 2u);
  // The Client Group Types folder is not refreshed.
  ASSERT_EQ(driver_->select(Item(Folder(NODETYPE_GROUP_TYPES))), S_OK);
  EXPECT_EQ(driver_->notify_results(MMCN_REFRESH), S_FALSE);
}

// The items of the scope menu by node type: command ids in menu order.
TEST_P(ResultPaneTest, MenuItemsOfEveryNodeType) {
  const struct Case {
    std::int32_t type;
    CNode* node;
    std::vector<long> commands;
  } cases[] = {
      {NODETYPE_ROOT, &scope_->Root(), {32768, 32782}},
      {0, databaseNode_, {32768, 32806}},
      {0, manager_, {32768, 32789, 32769, 32812, 32779, 32783}},
      {0, north_, {32768, 32789, 32769, 32812, 32779, 32783}},
      {0, east_, {32768, 32789, 32812, 32779, 32783}},  // the view's last level: no new group
      {NODETYPE_SOFTWARE_MANAGER, nullptr, {32768, 32771}},
      {NODETYPE_CATEGORY, nullptr, {32768, 32771, 32780}},
      {NODETYPE_UPDATE_MANAGER, nullptr, {32768, 32773}},
      {NODETYPE_REPORT_MANAGER, nullptr, {32768, 32776}},
      {NODETYPE_CLIENT_LISTINGS, nullptr, {32768, 32776}},
      {NODETYPE_LOG_REPORTS, nullptr, {32768, 32776}},
      {NODETYPE_CLIENT_VIEWS, nullptr, {32768, 32774}},
      {NODETYPE_SUBNETS, nullptr, {32768, 32778}},
      {NODETYPE_IP_RANGES, nullptr, {32768, 32813}},
      {NODETYPE_USER_PERMISSIONS, nullptr, {32768, 32772}},
      {NODETYPE_DEFAULT_CONFIGURATIONS, nullptr, {32768, 32792}},
      {NODETYPE_REPOSITORIES, nullptr, {32768, 32811}},
      {NODETYPE_GROUP_TYPES, nullptr, {32768}},
      {NODETYPE_PREFERENCES, nullptr, {32768}},
  };
  for (const Case& c : cases) {
    CNode* node = c.node != nullptr ? c.node : Folder(c.type);
    SCOPED_TRACE(testing::Message() << "node type " << node->m_nNodeType);
    const HSCOPEITEM item = node == &scope_->Root() ? driver_->root() : Item(node);
    std::vector<long> commands;
    for (const auto& entry : driver_->scope_menu(item)) commands.push_back(entry.command);
    EXPECT_EQ(commands, c.commands);
  }
  // The texts and places of one row; Switch View sits at the top but needs New.
  const auto items = driver_->scope_menu(Item(manager_));
  EXPECT_EQ(items[5].name, L"Switch View...");
  EXPECT_EQ(items[5].status_text, L"Switches to a different predefined view of the client hierarchy");
  EXPECT_EQ(items[5].insertion_point, CCM_INSERTIONPOINTID_PRIMARY_TOP);
  std::vector<long> topOnly;
  for (const auto& entry : driver_->scope_menu(Item(manager_), CCM_INSERTIONALLOWED_TOP)) topOnly.push_back(entry.command);
  EXPECT_EQ(topOnly, (std::vector<long>{32812, 32779}));
  // A closed database offers Open instead of the export.
  DbConnection* handle = std::exchange(databaseNode_->m_pDatabaseHandle, nullptr);
  std::vector<long> closed;
  for (const auto& entry : driver_->scope_menu(Item(databaseNode_))) closed.push_back(entry.command);
  databaseNode_->m_pDatabaseHandle = handle;
  EXPECT_EQ(closed, (std::vector<long>{32768, 32793}));
  EXPECT_TRUE(boxes_.empty());
}

TEST_P(ResultPaneTest, CommandsNeedAnOpenDatabaseBehindTheCurrentNode) {
  // The static node has no database: every command but adding one is refused.
  EXPECT_EQ(driver_->scope_command(32768, driver_->root()), S_FALSE);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text,
            L"Tolmira couldn't determine the current database node.  Please select a database node or one of its "
            L"children before attempting this operation again.");
  EXPECT_EQ(boxes_[0].caption, L"Tolmira Warning");
  // Run Wizard on an open database without a Client Manager.
  CNode* bare = databaseNode_;
  const auto managerGone = bare->RemoveChild(manager_);
  EXPECT_EQ(driver_->scope_command(32768, Item(bare)), S_FALSE);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1].text,
            L"The database either has errors or is not open.  Please correct any errors (shown by an error node) "
            L"then open it before running a wizard.");
}

TEST_P(ResultPaneTest, OpenSelectsADatabaseNeverExpanded) {
  NODEINFO header = Header(L"Branch", NODETYPE_DATABASE, &scope_->Root());
  CNode* branch = scope_->CreateNode(&scope_->Root(), &header, true, true);
  branch->SetConnectInfo(quillane_testing::ConnectionRecord(database()), true);
  const std::size_t before = driver_->console().scope_selections().size();
  EXPECT_EQ(driver_->scope_command(32793, Item(branch)), S_FALSE);
  ASSERT_EQ(driver_->console().scope_selections().size(), before + 1);
  EXPECT_EQ(driver_->console().scope_selections().back(), Item(branch));
}

TEST_P(ResultPaneTest, TheConsoleSavesAndReopensItsDatabaseNodes) {
  NODEINFO header = Header(L"Branch", NODETYPE_DATABASE, &scope_->Root());
  DBCONNECTINFO info = quillane_testing::ConnectionRecord(database());
  scope_->CreateNode(&scope_->Root(), &header, false, true)->SetConnectInfo(info, true);
  std::vector<std::uint8_t> saved;
  ASSERT_EQ(driver_->save_state(saved), S_OK);
  ASSERT_EQ(saved.size(), 2584u);

  auto* reopened = new CComponentData();
  tolmira::mmc::testing::SnapinDriver second(reopened);
  reopened->Release();
  ASSERT_EQ(second.initialize(), S_OK);
  ASSERT_EQ(second.load_state(saved), S_OK);
  // The root's expansion inserts them, closed.
  ASSERT_EQ(second.expand(second.root()), S_OK);
  ASSERT_EQ(second.children(second.root()).size(), 2u);
  EXPECT_EQ(second.scope_text(second.children(second.root())[0]), L"Lab");
  EXPECT_EQ(second.scope_text(second.children(second.root())[1]), L"Branch");
  std::vector<std::uint8_t> again;
  ASSERT_EQ(second.save_state(again), S_OK);
  EXPECT_EQ(again, saved);
}

TOLMIRA_DB_TEST_SUITE(ResultPaneTest);

// Clients dropped on another group move a batch of 250 at a time, each
// batch one change on the server: a client the server refuses keeps every
// client of its batch where it was, and the clients after it are not sent;
// the batch before it stays moved, in the database and in the tree.
TEST_P(ResultPaneTest, PastedClientsMoveABatchAtATimeEachWhollyOrNotAtAll) {
  constexpr int kMore = 598;  // with Alpha and Zulu, three batches
  for (int i = 0; i < kMore; ++i) {
    db().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, GROUP1, GROUP2, OS) VALUES (?, ?, 'North', 'East', 'CE')",
                 {tolmira::text::format(L"0B00%08X", i), tolmira::text::format(L"Bench%03d", i)});
  }
  // The target is opened first: opening a scope node shows its own list,
  // which would end the selection in East's.
  CNode* south = Child(manager_, L"South");
  ASSERT_NE(south, nullptr);
  ASSERT_EQ(driver_->expand(Item(south)), S_OK);
  CNode* west = Child(south, L"West");
  ASSERT_NE(west, nullptr);
  ASSERT_EQ(driver_->select(Item(east_)), S_OK);
  const std::size_t count = east_->Children().size();
  ASSERT_EQ(count, 2u + kMore);
  // The 301st client's image changes behind the console: the server refuses
  // its record, which still holds the old one.
  const std::wstring refused = east_->Children()[300]->m_pClientInfo->CLMACADD;
  db().execute(L"UPDATE CLIENTS SET IMAGE = 'Other' WHERE CLMACADD = ?", {refused});

  std::vector<int> all(count);
  std::iota(all.begin(), all.end(), 0);
  ASSERT_EQ(driver_->select_results(all), S_OK);
  tolmira::mmc::ComRef<IDataObject> clients = driver_->selection_data_object();
  ASSERT_EQ(driver_->paste(Item(west), clients.get()), S_OK);

  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, L" OS/Image contents in clients can not be updated by dragging and dropping.");
  const auto inGroup = [&](const wchar_t* group1, const wchar_t* group2) {
    return db().query_int64(L"SELECT COUNT(*) FROM CLIENTS WHERE GROUP1 = ? AND GROUP2 = ?",
                            {std::wstring(group1), std::wstring(group2)}).value_or(-1);
  };
  EXPECT_EQ(inGroup(L"South", L"West"), 1 + 250);  // Echo and the first batch
  EXPECT_EQ(inGroup(L"North", L"East"), static_cast<std::int64_t>(count) - 250);
  EXPECT_EQ(west->Children().size(), 1u + 250);
  EXPECT_EQ(east_->Children().size(), count - 250);
  EXPECT_EQ(driver_->console().result_items().size(), 1u + 250) << "West lists Echo and the moved clients";
}

}  // namespace
