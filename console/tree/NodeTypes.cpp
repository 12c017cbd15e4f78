/*
 * Holds a constant table of node type definitions that FindNodeType looks up by type. The
 * preference item types all share one definition, with only the type filled in. The file also
 * fixes the order of the manager, report and configuration folders. Small functions pick an image
 * or a child item type from a node's state. Nothing here changes at run time: every table is
 * constexpr, and each function depends only on its arguments.
 */
#include "console/tree/NodeTypes.h"

#include <algorithm>
#include <array>

namespace {

using K = NodeKind;

// Name and description of a manager or configuration folder, with their
// string ids; the Configuration Manager's sentence is ours.
constexpr std::array kNodeTypes = {
    NodeTypeDef{NODETYPE_ROOT, K::scope, 597, L"Tolmira", 0, L"", 37, 0},
    NodeTypeDef{NODETYPE_DATABASE, K::scope, 0, L"", 0, L"", 0, 0},
    NodeTypeDef{NODETYPE_CLIENT_MANAGER, K::scope, 147, L"Client Manager", 148,
                L"Manages clients and client groups and displays client information", 6, NODETYPE_GROUP_LEVEL1},
    NodeTypeDef{NODETYPE_GROUP_LEVEL1, K::scope, 0, L"", 0, L"", 2, 0},
    NodeTypeDef{NODETYPE_GROUP_LEVEL2, K::scope, 0, L"", 0, L"", 2, 0},
    NodeTypeDef{NODETYPE_GROUP_LEVEL3, K::scope, 0, L"", 0, L"", 2, 0},
    NodeTypeDef{NODETYPE_CLIENT, K::result, 0, L"", 0, L"", 18, 0},
    NodeTypeDef{NODETYPE_SOFTWARE_MANAGER, K::scope, 149, L"Software Manager", 150,
                L"Manages software packages and categories", 8, NODETYPE_CATEGORY},
    NodeTypeDef{NODETYPE_CATEGORY, K::scope_plain, 0, L"", 0, L"", 2, NODETYPE_PACKAGE},
    NodeTypeDef{NODETYPE_PACKAGE, K::result, 0, L"", 0, L"", 34, 0},
    NodeTypeDef{NODETYPE_UPDATE_MANAGER, K::scope_plain, 151, L"Update Manager", 152,
                L"Manages software updates to client machines", 10, NODETYPE_UPDATE},
    NodeTypeDef{NODETYPE_UPDATE, K::result, 0, L"", 0, L"", 10, 0},
    NodeTypeDef{NODETYPE_REPORT_MANAGER, K::scope, 153, L"Report Manager", 154, L"Manages reports", 12, 0},
    NodeTypeDef{NODETYPE_CLIENT_LISTINGS, K::scope, 726, L"Client Listings", 727,
                L"Contains reports generated from client listings", 2, NODETYPE_CLIENT_LISTING},
    NodeTypeDef{NODETYPE_CLIENT_LISTING, K::scope_plain, 0, L"", 0, L"", 14, NODETYPE_LISTED_CLIENT},
    NodeTypeDef{NODETYPE_LOG_REPORTS, K::scope, 668, L"Log Reports", 669,
                L"Contains reports generated from log entries", 2, NODETYPE_LOG_REPORT},
    NodeTypeDef{NODETYPE_LOG_REPORT, K::scope_plain, 0, L"", 0, L"", 14, NODETYPE_LOG_ENTRY},
    NodeTypeDef{NODETYPE_LISTED_CLIENT, K::result, 0, L"", 0, L"", 18, 0},
    NodeTypeDef{NODETYPE_LOG_ENTRY, K::result, 0, L"", 0, L"", 43, 0},
    NodeTypeDef{NODETYPE_CONFIGURATION_MANAGER, K::scope, 155, L"Configuration Manager", 156,
                L"Manages user permissions, subnets, client group types, client views and preferences", 16, 0},
    NodeTypeDef{NODETYPE_USER_PERMISSIONS, K::scope_plain, 133, L"User Permissions", 134,
                L"Manages all Tolmira users and their assigned permissions", 20, NODETYPE_USER},
    NodeTypeDef{NODETYPE_USER, K::result, 0, L"", 0, L"", 38, 0},
    NodeTypeDef{NODETYPE_SUBNETS, K::scope_plain, 135, L"Subnets", 136,
                L"Manages the subnets containing the clients to manage", 22, NODETYPE_SUBNET},
    NodeTypeDef{NODETYPE_SUBNET, K::result, 0, L"", 0, L"", 22, 0},
    NodeTypeDef{NODETYPE_GROUP_TYPES, K::scope_plain, 137, L"Client Group Types", 138,
                L"Manages the group types that are used to build client views", 24, NODETYPE_GROUP_TYPE},
    NodeTypeDef{NODETYPE_GROUP_TYPE, K::result, 0, L"", 0, L"", 24, 0},
    NodeTypeDef{NODETYPE_CLIENT_VIEWS, K::scope_plain, 139, L"Client Views", 140,
                L"Views define the group hierarchy used to organize clients", 26, NODETYPE_VIEW},
    NodeTypeDef{NODETYPE_VIEW, K::result, 0, L"", 0, L"", 26, 0},
    NodeTypeDef{NODETYPE_PREFERENCES, K::scope_plain, 145, L"Preferences", 146,
                L"Manages Tolmira snap-in and Service preferences", 32, NODETYPE_PREFERENCE_LIST},
    NodeTypeDef{NODETYPE_REPOSITORIES, K::scope_plain, 1324, L"Software Repositories", 1325,
                L"Manages master and remote software repository settings.", 48, NODETYPE_REPOSITORY},
    NodeTypeDef{NODETYPE_REPOSITORY, K::result, 0, L"", 0, L"", 48, 0},
    NodeTypeDef{NODETYPE_MISSING_REPOSITORY, K::scope_plain, 1227, L"Missing Software Repository Location", 1228,
                L"Double-click this node to correct this problem.", 39, 0},
    NodeTypeDef{NODETYPE_DEFAULT_CONFIGURATIONS, K::scope_plain, 1004, L"Default Client Configuration", 1005,
                L"Manages default software settings for clients.", 46, NODETYPE_DEFAULT_IMAGE},
    NodeTypeDef{NODETYPE_DEFAULT_IMAGE, K::result, 0, L"", 0, L"", 34, 0},
    NodeTypeDef{NODETYPE_IP_RANGES, K::scope_plain, 32823, L"IP Ranges", 32824, L"Manage subnet IP ranges", 50,
                NODETYPE_IP_RANGE},
    NodeTypeDef{NODETYPE_IP_RANGE, K::result, 0, L"", 0, L"", 50, 0},
};

// Type 0 here is never returned as is; FindNodeType replaces it with the caller's type.
constexpr NodeTypeDef kPreferenceItem{0, K::result, 0, L"", 0, L"", 44, 0};

// Thirteen types that share kPreferenceItem; IsPreferenceItemType searches them one by one.
constexpr std::array<std::int32_t, 13> kPreferenceItemTypes = {53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 69, 73};

// Callers get the folders in exactly this order through ManagerFolderOrder.
constexpr std::array<std::int32_t, 5> kManagerFolders = {NODETYPE_CLIENT_MANAGER, NODETYPE_SOFTWARE_MANAGER,
                                                         NODETYPE_UPDATE_MANAGER, NODETYPE_REPORT_MANAGER,
                                                         NODETYPE_CONFIGURATION_MANAGER};
// The two report folders in the order ReportFolderOrder returns.
constexpr std::array<std::int32_t, 2> kReportFolders = {NODETYPE_LOG_REPORTS, NODETYPE_CLIENT_LISTINGS};
// Eight configuration folders in the order ConfigurationFolderOrder returns, which differs from
// their order in kNodeTypes.
constexpr std::array<std::int32_t, 8> kConfigurationFolders = {
    NODETYPE_GROUP_TYPES, NODETYPE_CLIENT_VIEWS, NODETYPE_DEFAULT_CONFIGURATIONS, NODETYPE_IP_RANGES,
    NODETYPE_PREFERENCES, NODETYPE_REPOSITORIES, NODETYPE_SUBNETS,     NODETYPE_USER_PERMISSIONS};

}  // namespace

bool IsPreferenceItemType(std::int32_t type) {
  // A linear search; any value not among the thirteen gives false.
  return std::find(kPreferenceItemTypes.begin(), kPreferenceItemTypes.end(), type) != kPreferenceItemTypes.end();
}

std::optional<NodeTypeDef> FindNodeType(std::int32_t type) {
  // Checked first, so a preference type never reaches the main table. For example, 53 gives the
  // preference definition with type 53.
  if (IsPreferenceItemType(type)) {
    NodeTypeDef def = kPreferenceItem;
    def.type = type;
    return def;
  }
  const auto found =
      std::find_if(kNodeTypes.begin(), kNodeTypes.end(), [type](const NodeTypeDef& def) { return def.type == type; });
  // A type in neither table gives no value.
  if (found == kNodeTypes.end()) return std::nullopt;
  return *found;
}

// The spans view constexpr arrays with static storage, so they stay valid for the whole run.
std::span<const std::int32_t> ManagerFolderOrder() { return kManagerFolders; }
std::span<const std::int32_t> ReportFolderOrder() { return kReportFolders; }
std::span<const std::int32_t> ConfigurationFolderOrder() { return kConfigurationFolders; }

// An active category gets image 2, an inactive one image 4.
std::int32_t CategoryImage(bool active) { return active ? 2 : 4; }
// An active package gets image 34, an inactive one image 35.
std::int32_t PackageImage(bool active) { return active ? 34 : 35; }

std::int32_t UpdateImage(std::wstring_view status) {
  // Exact, case-sensitive comparisons. "pending" in lower case, or any unknown status, falls
  // through to 42.
  if (status == L"PENDING") return 10;
  if (status == L"ERROR") return 39;
  if (status == L"INPROGRESS") return 41;
  return 42;
}

// Only a positive code gives 45; zero and negative codes give 43.
std::int32_t LogEntryImage(std::int32_t errorCode) { return errorCode > 0 ? 45 : 43; }
// The current view gets 27, every other view 26.
std::int32_t ViewImage(bool isCurrentView) { return isCurrentView ? 27 : 26; }

std::int32_t ClientManagerChildItemType(int viewLevels) {
  // With no view levels, clients sit directly under the manager; otherwise the first group level
  // comes next.
  return viewLevels == 0 ? NODETYPE_CLIENT : NODETYPE_GROUP_LEVEL1;
}

std::int32_t GroupChildItemType(int level, int viewLevels, std::wstring_view groupName) {
  // Clients come once the level reaches the view's depth, or under a group named exactly
  // "Unassigned". For example, level 3 of 3 gives the client type, while level 2 of 3 for "East"
  // gives 0.
  return level >= viewLevels || groupName == L"Unassigned" ? NODETYPE_CLIENT : 0;
}
