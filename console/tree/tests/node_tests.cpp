/*
 * Unit tests for CNode, the console's tree node. They cover its starting values and the copy of
 * its header in and out. They check that children added below a database node inherit that node
 * and its handle, and how children are counted, fetched, removed and deleted. They also cover the
 * column range, the connect-info and repository-path rules, the folder search of FindNode, the
 * one-shot web-view flag and share cancellation when a database node is destroyed. The database
 * helper gives its node a connection record and the carried handle kHandle, so nodes added below
 * it can be checked for that handle.
 */
#include "console/tree/Node.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "console/tree/NodeTypes.h"
#include "platform/fs/paths/roots.h"
#include "platform/net/share/share_connection.h"
#include "platform/text/bounded_copy.h"
#include "testing/temp_root.h"

namespace {

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

// A handle value the nodes only carry around; no database lies behind it.
DbConnection* const kHandle = reinterpret_cast<DbConnection*>(std::uintptr_t{0x1000});

// Builds a bare node whose only set field is its type; every other field keeps the constructor's
// values that the first test pins.
std::unique_ptr<CNode> MakeNode(std::int32_t type) {
  auto node = std::make_unique<CNode>();
  node->m_nNodeType = type;
  return node;
}

// A database node with a handle, its connection record naming `server`.
std::unique_ptr<CNode> MakeDatabaseNode(const wchar_t* server) {
  auto node = MakeNode(NODETYPE_DATABASE);
  DBCONNECTINFO info;
  copy_bounded(info.szServer, server);
  // Passing false keeps the server text as given; SetConnectInfo also makes the node its own
  // database node, as the connect-info test checks.
  node->SetConnectInfo(info, false);
  // The handle is set after SetConnectInfo; tests that have no database to close reset it to null
  // before the node is destroyed.
  node->m_pDatabaseHandle = kHandle;
  return node;
}

// Any change to CNode's constructor defaults must be mirrored here; the nonzero ones are the
// cookie, the two reserved fields and the image.
TEST(CNode, StartsEmptyWithItsInitialValues) {
  const CNode node;
  EXPECT_EQ(node.m_cookie, -1);
  EXPECT_EQ(node.m_nReserved1, 1);
  EXPECT_EQ(node.m_nReserved2, 2);
  EXPECT_EQ(node.m_nImage, 2);
  EXPECT_EQ(node.m_nNodeType, 0);
  EXPECT_EQ(node.m_nChildItemType, 0);
  EXPECT_EQ(node.m_hScopeItem, 0);
  EXPECT_EQ(field_view(node.m_szName), L"");
  EXPECT_EQ(node.m_pParent, nullptr);
  EXPECT_EQ(node.m_pDatabaseNode, nullptr);
  EXPECT_EQ(node.m_pDatabaseHandle, nullptr);
  EXPECT_TRUE(node.Children().empty());
}

// SetNodeInfo copies every NODEINFO field into the node and GetNodeInfo copies them back
// unchanged, but setting the header also resets m_hScopeItem, as the preset 99 shows.
TEST(CNode, HeaderCopiesBothWaysAndClearsTheScopeItem) {
  CNode parent;
  NODEINFO info{};
  copy_bounded(info.szName, L"Subnets");
  // Compared below against the stored field rather than this literal, so the check holds whatever
  // copy_bounded keeps of the long text.
  copy_bounded(info.szDescription, L"Manages the subnets containing the clients to manage");
  info.cookie = 77;
  info.nNodeType = NODETYPE_SUBNETS;
  info.nChildItemType = NODETYPE_SUBNET;
  info.pParent = &parent;
  info.nReserved1 = 5;
  info.nReserved2 = 6;
  info.nImage = 22;

  CNode node;
  node.m_hScopeItem = 99;
  node.SetNodeInfo(info);
  EXPECT_EQ(node.m_hScopeItem, 0);

  NODEINFO back{};
  node.GetNodeInfo(back);
  EXPECT_EQ(field_view(back.szName), L"Subnets");
  EXPECT_EQ(field_view(back.szDescription), field_view(info.szDescription));
  EXPECT_EQ(back.cookie, 77);
  EXPECT_EQ(back.nNodeType, NODETYPE_SUBNETS);
  EXPECT_EQ(back.nChildItemType, NODETYPE_SUBNET);
  EXPECT_EQ(back.pParent, &parent);
  EXPECT_EQ(back.nReserved1, 5);
  EXPECT_EQ(back.nReserved2, 6);
  EXPECT_EQ(back.nImage, 22);
}

// Adding a child below a database node passes the database node and its handle down, and a
// grandchild added through the client manager still gets both.
TEST(CNode, ChildrenBelowADatabaseTakeItsHandleAndDatabaseNode) {
  CNode root;
  CNode* database = root.AddChild(MakeDatabaseNode(L"/var/db/tolmira.sqlite"));
  // A database added to the root keeps its own.
  EXPECT_EQ(database->m_pDatabaseNode, database);
  EXPECT_EQ(database->m_pDatabaseHandle, kHandle);

  CNode* manager = database->AddChild(MakeNode(NODETYPE_CLIENT_MANAGER));
  EXPECT_EQ(manager->m_pDatabaseNode, database);
  EXPECT_EQ(manager->m_pDatabaseHandle, kHandle);
  CNode* client = manager->AddChild(MakeNode(NODETYPE_CLIENT));
  EXPECT_EQ(client->m_pDatabaseNode, database);
  EXPECT_EQ(client->m_pDatabaseHandle, kHandle);
  database->m_pDatabaseHandle = nullptr;  // nothing to close
}

// An empty node reports 0 children and GetChild(0) gives S_FALSE; an index past the end gives
// E_INVALIDARG. The sentinel proves the out pointer is overwritten with null in both cases rather
// than left alone.
TEST(CNode, ChildrenAreCountedFetchedRemovedAndDeleted) {
  CNode folder;
  int count = -1;
  folder.GetChildCount(count);
  EXPECT_EQ(count, 0);
  CNode sentinel;
  CNode* child = &sentinel;
  EXPECT_EQ(folder.GetChild(0, child), S_FALSE);
  EXPECT_EQ(child, nullptr);

  CNode* first = folder.AddChild(MakeNode(NODETYPE_USER));
  CNode* second = folder.AddChild(MakeNode(NODETYPE_USER));
  // The grandchild below `second` does not count: the count is of direct children only, giving 2.
  second->AddChild(MakeNode(NODETYPE_USER));
  folder.GetChildCount(count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(folder.GetChild(1, child), S_OK);
  EXPECT_EQ(child, second);
  EXPECT_EQ(folder.GetChild(2, child), E_INVALIDARG);
  EXPECT_EQ(child, nullptr);

  std::unique_ptr<CNode> removed = folder.RemoveChild(first);
  EXPECT_EQ(removed.get(), first);
  // Removing a node that is no longer a child returns null rather than failing.
  EXPECT_EQ(folder.RemoveChild(first), nullptr);
  folder.GetChildCount(count);
  EXPECT_EQ(count, 1);

  // Empties the child list, so the count drops to 0 with `second` and its own child gone.
  folder.DeleteChildren();
  folder.GetChildCount(count);
  EXPECT_EQ(count, 0);
}

// Valid columns are 0 through 20: -1 and 21 are refused by both setters and read back as an empty
// text, while on an accepted index SetColumnNumber replaces the earlier text with "-42".
TEST(CNode, ColumnsOutsideZeroToTwentyAreRefused) {
  struct Case {
    int index;
    bool accepted;
  };
  for (const Case& c : {Case{-1, false}, Case{0, true}, Case{20, true}, Case{21, false}}) {
    CNode node;
    EXPECT_EQ(node.SetColumnText(c.index, L"text"), c.accepted) << c.index;
    EXPECT_EQ(node.SetColumnNumber(c.index, -42), c.accepted) << c.index;
    EXPECT_EQ(node.GetColumnText(c.index), c.accepted ? L"-42" : L"") << c.index;
  }
}

// With endWithBackslash, one backslash is appended unless the path already ends with one or is
// empty; without it the path is kept as given. In each case the node gets a connect record and
// becomes its own database node.
TEST(CNode, ConnectInfoEndsTheRepositoryPathWithABackslashWhenAsked) {
  struct Case {
    const wchar_t* path;
    bool endWithBackslash;
    const wchar_t* kept;
  };
  for (const Case& c : {Case{L"\\\\server\\rep", true, L"\\\\server\\rep\\"},
                        Case{L"\\\\server\\rep\\", true, L"\\\\server\\rep\\"},
                        Case{L"\\\\server\\rep", false, L"\\\\server\\rep"}, Case{L"", true, L""}}) {
    DBCONNECTINFO info;
    copy_bounded(info.szMasterRepPath, c.path);
    CNode node;
    node.SetConnectInfo(info, c.endWithBackslash);
    ASSERT_NE(node.m_pConnectInfo, nullptr);
    EXPECT_EQ(field_view(node.m_pConnectInfo->szMasterRepPath), c.kept) << c.path;
    EXPECT_EQ(node.m_pDatabaseNode, &node);
  }
}

// SetRepositoryPath fails while the node has no connect record; with one it adds the backslash
// both to the stored path and to the caller's string, which it takes by reference.
TEST(CNode, RepositoryPathIsStoredWithABackslashAndChangesTheCallersText) {
  CNode database;
  std::wstring path = L"\\\\server\\rep";
  EXPECT_FALSE(database.SetRepositoryPath(path));
  database.SetConnectInfo(DBCONNECTINFO{}, false);
  EXPECT_TRUE(database.SetRepositoryPath(path));
  EXPECT_EQ(path, L"\\\\server\\rep\\");
  EXPECT_EQ(field_view(database.m_pConnectInfo->szMasterRepPath), L"\\\\server\\rep\\");
}

// FindNode searches from the node's database node: it finds a child of the first type there and,
// when the second type is not 0, that folder's child of the second type; any level that is not
// there gives null.
TEST(CNode, FindNodeSearchesTheFoldersOfTheNodesDatabase) {
  CNode root;
  CNode* database = root.AddChild(MakeDatabaseNode(L"db"));
  database->m_pDatabaseHandle = nullptr;
  CNode* client = database->AddChild(MakeNode(NODETYPE_CLIENT_MANAGER))->AddChild(MakeNode(NODETYPE_CLIENT));
  // Not opened yet: no Configuration Manager, no Client Views.
  EXPECT_EQ(client->FindNode(NODETYPE_CONFIGURATION_MANAGER, NODETYPE_CLIENT_VIEWS), nullptr);

  CNode* configuration = database->AddChild(MakeNode(NODETYPE_CONFIGURATION_MANAGER));
  EXPECT_EQ(client->FindNode(NODETYPE_CONFIGURATION_MANAGER, NODETYPE_CLIENT_VIEWS), nullptr);
  // The Subnets folder added before Client Views shows that the search looks past other children
  // of the folder.
  configuration->AddChild(MakeNode(NODETYPE_SUBNETS));
  CNode* views = configuration->AddChild(MakeNode(NODETYPE_CLIENT_VIEWS));
  EXPECT_EQ(client->FindNode(NODETYPE_CONFIGURATION_MANAGER, NODETYPE_CLIENT_VIEWS), views);
  EXPECT_EQ(views->FindNode(NODETYPE_CONFIGURATION_MANAGER, 0), configuration);
  EXPECT_EQ(database->FindNode(NODETYPE_CLIENT_MANAGER, 0), database->Children().front().get());
  EXPECT_EQ(root.FindNode(NODETYPE_CLIENT_MANAGER, 0), nullptr);  // the root has no database
}

// TakeWebViewFlag returns the flag and clears it, so a set flag is reported true once only.
TEST(CNode, WebViewFlagIsTakenOnce) {
  CNode node;
  EXPECT_FALSE(node.TakeWebViewFlag());
  node.m_bWebViewOnce = true;
  EXPECT_TRUE(node.TakeWebViewFlag());
  EXPECT_FALSE(node.TakeWebViewFlag());
}

// Each case connects the share \\localhost\data, destroys a database node naming a server path and
// checks the connection. Only a path below that share cancels it; a drive path or a bare server
// name leaves it connected.
TEST(CNode, DestroyingADatabaseOnAShareCancelsTheConnectionToItsFolder) {
  const tolmira::testing::TempRoot root;
  std::filesystem::create_directories(tolmira::fs::shares_dir() / "data");
  struct Case {
    const wchar_t* server;
    bool cancelled;
  };
  for (const Case& c : {Case{L"\\\\localhost\\data\\tolmira.sqlite", true}, Case{L"C:\\data\\tolmira.sqlite", false},
                        Case{L"\\\\localhost", false}}) {
    ASSERT_EQ(tolmira::net::add_share_connection(L"\\\\localhost\\data", L"anyone", L"", 0), ERROR_SUCCESS);
    // reset() destroys the node at once; its destructor is what is expected to cancel the share.
    MakeDatabaseNode(c.server).reset();
    EXPECT_EQ(tolmira::net::is_share_connected(L"\\\\localhost\\data"), !c.cancelled) << c.server;
    // Drops any remaining connection so the next case starts from the same state.
    tolmira::net::cancel_share_connection(L"\\\\localhost\\data", false);
  }
}

}  // namespace
