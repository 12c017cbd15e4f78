/*
 * Tests of the node type table and the helpers beside it. They check FindNodeType's records (name
 * id and text, image, child item type, kind and one description) and the exact set of preference
 * item types. They also check the fixed order in which folders are created, the image choices for
 * categories, packages, updates, log entries and views, and the child item types of client manager
 * and group folders.
 */
#include "console/tree/NodeTypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each row is one record; a row with name id 0 expects an empty name, and type 69 is checked by
// number.
TEST(NodeTypes, TheTableGivesNamesImagesChildItemTypesAndKinds) {
  struct Case {
    std::int32_t type;
    int nameId;
    const wchar_t* name;
    std::int32_t image;
    std::int32_t childItemType;
    NodeKind kind;
  };
  const Case cases[] = {
      {NODETYPE_ROOT, 597, L"Tolmira", 37, 0, NodeKind::scope},
      {NODETYPE_CLIENT_MANAGER, 147, L"Client Manager", 6, NODETYPE_GROUP_LEVEL1, NodeKind::scope},
      {NODETYPE_CLIENT, 0, L"", 18, 0, NodeKind::result},
      {NODETYPE_UPDATE_MANAGER, 151, L"Update Manager", 10, NODETYPE_UPDATE, NodeKind::scope_plain},
      {NODETYPE_CLIENT_LISTING, 0, L"", 14, NODETYPE_LISTED_CLIENT, NodeKind::scope_plain},
      {NODETYPE_LOG_REPORT, 0, L"", 14, NODETYPE_LOG_ENTRY, NodeKind::scope_plain},
      {NODETYPE_PREFERENCES, 145, L"Preferences", 32, NODETYPE_PREFERENCE_LIST, NodeKind::scope_plain},
      {NODETYPE_REPOSITORIES, 1324, L"Software Repositories", 48, NODETYPE_REPOSITORY, NodeKind::scope_plain},
      {NODETYPE_MISSING_REPOSITORY, 1227, L"Missing Software Repository Location", 39, 0, NodeKind::scope_plain},
      {NODETYPE_IP_RANGES, 32823, L"IP Ranges", 50, NODETYPE_IP_RANGE, NodeKind::scope_plain},
      {NODETYPE_DEFAULT_IMAGE, 0, L"", 34, 0, NodeKind::result},
      {69, 0, L"", 44, 0, NodeKind::result},
  };
  for (const Case& c : cases) {
    const std::optional<NodeTypeDef> def = FindNodeType(c.type);
    ASSERT_TRUE(def.has_value()) << c.type;
    EXPECT_EQ(def->type, c.type);
    EXPECT_EQ(def->nameId, c.nameId) << c.type;
    EXPECT_EQ(def->name, c.name) << c.type;
    EXPECT_EQ(def->image, c.image) << c.type;
    EXPECT_EQ(def->childItemType, c.childItemType) << c.type;
    EXPECT_EQ(def->kind, c.kind) << c.type;
  }
  EXPECT_EQ(FindNodeType(NODETYPE_MISSING_REPOSITORY)->description, L"Double-click this node to correct this problem.");
  // Gaps in the numbering must have no record, so FindNodeType gives an empty optional for them.
  for (std::int32_t missing : {7, 49, 52, 74}) EXPECT_FALSE(FindNodeType(missing).has_value()) << missing;
}

// Scans all of 0..99 so that a type wrongly classed as a preference item anywhere in that range is
// caught, not only the expected ones.
TEST(NodeTypes, PreferenceItemsAreFiftyThreeToSixtyThreeSixtyNineAndSeventyThree) {
  std::vector<std::int32_t> found;
  for (std::int32_t type = 0; type < 100; ++type) {
    if (IsPreferenceItemType(type)) found.push_back(type);
  }
  EXPECT_EQ(found, (std::vector<std::int32_t>{53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 69, 73}));
}

// The orders are compared as whole lists, so both which folders are created and their sequence are
// fixed.
TEST(NodeTypes, FoldersAreCreatedInTheirFixedOrder) {
  auto list = [](std::span<const std::int32_t> order) { return std::vector<std::int32_t>(order.begin(), order.end()); };
  EXPECT_EQ(list(ManagerFolderOrder()), (std::vector<std::int32_t>{2, 8, 12, 15, 32}));
  EXPECT_EQ(list(ReportFolderOrder()), (std::vector<std::int32_t>{21, 16}));
  EXPECT_EQ(list(ConfigurationFolderOrder()), (std::vector<std::int32_t>{39, 42, 67, 70, 48, 50, 36, 33}));
}

TEST(NodeTypes, ImagesFollowTheRecords) {
  EXPECT_EQ(CategoryImage(true), 2);
  EXPECT_EQ(CategoryImage(false), 4);
  EXPECT_EQ(PackageImage(true), 34);
  EXPECT_EQ(PackageImage(false), 35);
  struct Status {
    const wchar_t* status;
    std::int32_t image;
  };
  // Both SNOOZE and an empty status give image 42.
  for (const Status& s : {Status{L"PENDING", 10}, Status{L"ERROR", 39}, Status{L"INPROGRESS", 41},
                          Status{L"SNOOZE", 42}, Status{L"", 42}}) {
    EXPECT_EQ(UpdateImage(s.status), s.image) << s.status;
  }
  // Only 1 gives image 45; 0 and -1 both give 43.
  EXPECT_EQ(LogEntryImage(1), 45);
  EXPECT_EQ(LogEntryImage(0), 43);
  EXPECT_EQ(LogEntryImage(-1), 43);
  EXPECT_EQ(ViewImage(true), 27);
  EXPECT_EQ(ViewImage(false), 26);
}

// The client manager lists clients directly for 0 and first-level groups for 2. A group folder
// lists clients when its level equals the view's level count or when its group is "Unassigned"; in
// the other tested case its child item type is 0.
TEST(NodeTypes, ClientFoldersListClientsWhereTheViewEnds) {
  EXPECT_EQ(ClientManagerChildItemType(0), NODETYPE_CLIENT);
  EXPECT_EQ(ClientManagerChildItemType(2), NODETYPE_GROUP_LEVEL1);
  struct Case {
    int level;
    int viewLevels;
    const wchar_t* group;
    std::int32_t childItemType;
  };
  for (const Case& c : {Case{1, 3, L"Site A", 0}, Case{3, 3, L"Site A", NODETYPE_CLIENT},
                        Case{1, 3, L"Unassigned", NODETYPE_CLIENT}, Case{2, 2, L"Floor 1", NODETYPE_CLIENT}}) {
    EXPECT_EQ(GroupChildItemType(c.level, c.viewLevels, c.group), c.childItemType) << c.level << c.viewLevels;
  }
}

}  // namespace
