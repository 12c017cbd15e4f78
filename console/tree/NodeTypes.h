#pragma once
// The node types: a small integer per node that decides how it is expanded,
// which menu it offers, which columns and verbs the result pane uses and
// which node-type GUID its data object carries.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

enum NodeType : std::int32_t {
  NODETYPE_ROOT = 0,                       // the console root (MMC's static node)
  NODETYPE_DATABASE = 1,
  NODETYPE_CLIENT_MANAGER = 2,
  NODETYPE_GROUP_LEVEL1 = 3,               // client groups at view levels 1 to 3
  NODETYPE_GROUP_LEVEL2 = 4,
  NODETYPE_GROUP_LEVEL3 = 5,
  NODETYPE_CLIENT = 6,
  NODETYPE_SOFTWARE_MANAGER = 8,
  NODETYPE_CATEGORY = 9,
  NODETYPE_PACKAGE = 10,
  NODETYPE_UPDATE_MANAGER = 12,
  NODETYPE_UPDATE = 13,
  NODETYPE_REPORT_MANAGER = 15,
  NODETYPE_CLIENT_LISTINGS = 16,
  NODETYPE_CLIENT_LISTING = 17,
  NODETYPE_LOG_REPORTS = 21,
  NODETYPE_LOG_REPORT = 22,
  NODETYPE_LISTED_CLIENT = 24,             // a client of a client listing
  NODETYPE_LOG_ENTRY = 30,
  NODETYPE_CONFIGURATION_MANAGER = 32,
  NODETYPE_USER_PERMISSIONS = 33,
  NODETYPE_USER = 34,
  NODETYPE_SUBNETS = 36,
  NODETYPE_SUBNET = 37,
  NODETYPE_GROUP_TYPES = 39,
  NODETYPE_GROUP_TYPE = 40,
  NODETYPE_CLIENT_VIEWS = 42,
  NODETYPE_VIEW = 43,
  NODETYPE_PREFERENCES = 48,
  NODETYPE_PREFERENCE_LIST = 49,           // child-item type of Preferences: its column set
  NODETYPE_REPOSITORIES = 50,
  NODETYPE_REPOSITORY = 51,
  NODETYPE_MISSING_REPOSITORY = 64,
  NODETYPE_DEFAULT_CONFIGURATIONS = 67,
  NODETYPE_DEFAULT_IMAGE = 68,
  NODETYPE_IP_RANGES = 70,
  NODETYPE_IP_RANGE = 71,
};

// Preference items (53 to 63, 69 and 73): the type names the preference.
bool IsPreferenceItemType(std::int32_t type);

// Whether `type` is one of `types`.
template <std::size_t N>
bool IsOneOf(std::int32_t type, const std::array<std::int32_t, N>& types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

enum class NodeKind {
  scope,        // shown in the scope pane, announced with an expand sign
  scope_plain,  // shown in the scope pane, inserted with no children announced
  result,       // a result-pane item only
};

// What the node-type table fixes about one type. Name and description are
// empty where they come from the node's record; `image` is the type's usual
// image where the record can change it (see the image rules below).
struct NodeTypeDef {
  std::int32_t type;
  NodeKind kind;
  int nameId;  // string id, 0 for none
  std::wstring_view name;
  int descriptionId;
  std::wstring_view description;
  std::int32_t image;
  std::int32_t childItemType;
};

// The table entry of a type; none for a type that does not exist.
std::optional<NodeTypeDef> FindNodeType(std::int32_t type);

// The order in which the folders below a database, below the Report Manager
// and below the Configuration Manager are created.
std::span<const std::int32_t> ManagerFolderOrder();
std::span<const std::int32_t> ReportFolderOrder();
std::span<const std::int32_t> ConfigurationFolderOrder();

// Image rules of the nodes whose image follows their record.
std::int32_t CategoryImage(bool active);
std::int32_t PackageImage(bool active);
// PENDING, ERROR, INPROGRESS, anything else.
std::int32_t UpdateImage(std::wstring_view status);
std::int32_t LogEntryImage(std::int32_t errorCode);
std::int32_t ViewImage(bool isCurrentView);

// Child-item types that follow the current view: the Client Manager lists its
// group folders, or the clients themselves when the view has no levels; a
// group folder lists clients at the view's last level and for "Unassigned".
std::int32_t ClientManagerChildItemType(int viewLevels);
std::int32_t GroupChildItemType(int level, int viewLevels, std::wstring_view groupName);
