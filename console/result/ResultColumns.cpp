/*
 * Holds one fixed column set for each kind of child item the result list can show, and picks a set
 * by the shown node's child-item type. Each set is a static constexpr array of ResultColumn, so
 * the span that ResultColumnSet returns stays valid for the whole run, and callers read header
 * texts and widths straight from it. ColumnTitle turns a stored title into the header the list
 * shows by formatting it with the product name. Only the client set's agent column uses that name.
 */
#include "console/result/ResultColumns.h"

#include <array>

#include "console/app/SnapinIds.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/format.h"

namespace {

// Twenty-one columns, shared by clients and listed clients. The agent column sits at index 8 and
// is the only title in any set that holds "%s".
constexpr std::array kClientColumns = {
    ResultColumn{L"Name", 150},        ResultColumn{L"I.P. Address", 100}, ResultColumn{L"Subnet", 100},
    ResultColumn{L"MAC Address", 100}, ResultColumn{L"O.S.", 34},          ResultColumn{L"Image Number", 90},
    ResultColumn{L"ICA Client", 85},   ResultColumn{L"RDP Client", 85},    ResultColumn{L"%s Agent", 85},
    ResultColumn{L"Flash Size", 70},   ResultColumn{L"Memory", 50},        ResultColumn{L"Taskbar", 80},
    ResultColumn{L"I.P. Stack", 80},   ResultColumn{L"Platform", 90},      ResultColumn{L"Serial Number", 90},
    ResultColumn{L"Location", 90},     ResultColumn{L"Contact", 90},       ResultColumn{L"Custom 1", 90},
    ResultColumn{L"Custom 2", 90},     ResultColumn{L"Custom 3", 90},      ResultColumn{L"Client ID", 90},
};

constexpr std::array kCategoryColumns = {
    ResultColumn{L"Name", 120}, ResultColumn{L"Description", 260}, ResultColumn{L"Status", 60}};

// The last column has an empty title and a width of zero, so it takes a slot in the list without a
// visible header.
constexpr std::array kPackageColumns = {
    ResultColumn{L"Name", 160},    ResultColumn{L"Description", 250}, ResultColumn{L"Status", 60},
    ResultColumn{L"Created", 120}, ResultColumn{L"Client", 120},      ResultColumn{L"", 0},
};

constexpr std::array kUpdateColumns = {
    ResultColumn{L"Scheduled Time", 130},   ResultColumn{L"Order", 40},
    ResultColumn{L"Client", 100},           ResultColumn{L"Software Package", 120},
    ResultColumn{L"Status", 90},            ResultColumn{L"Created By", 160},
    ResultColumn{L"Created On", 120},       ResultColumn{L"Last Modified By", 160},
    ResultColumn{L"Last Modified On", 120}, ResultColumn{L"Error Description", 600},
};

constexpr std::array kLogEntryColumns = {
    ResultColumn{L"Date", 130},          ResultColumn{L"User", 120},         ResultColumn{L"Action", 170},
    ResultColumn{L"Client", 100},        ResultColumn{L"MAC Address", 100},  ResultColumn{L"I.P. Address", 90},
    ResultColumn{L"Software Package", 100}, ResultColumn{L"Status", 600},
};

// Seventeen columns: the name, fourteen permission columns, then two with empty titles and zero
// width.
constexpr std::array kUserColumns = {
    ResultColumn{L"Name", 160},
    ResultColumn{L"Admin", 45},
    ResultColumn{L"Modify Views", 80},
    ResultColumn{L"Modify Client Groups", 115},
    ResultColumn{L"Modify Client Info", 100},
    ResultColumn{L"Manually Add Client", 90},
    ResultColumn{L"Search for Clients", 100},
    ResultColumn{L"Delete Clients", 85},
    ResultColumn{L"Remote Shadowing", 90},
    ResultColumn{L"Create Software Packages", 135},
    ResultColumn{L"Distribute Software Packages", 145},
    ResultColumn{L"Modify Updates", 90},
    ResultColumn{L"Create Reports", 90},
    ResultColumn{L"Archive Log", 90},
    ResultColumn{L"Modify Subnets", 90},
    ResultColumn{L"", 0},
    ResultColumn{L"", 0},
};

constexpr std::array kSubnetColumns = {
    ResultColumn{L"I.P. Address", 120}, ResultColumn{L"Subnet Mask", 120},
    ResultColumn{L"Subnet Broadcast Address", 145}, ResultColumn{L"Software Repository", 120},
    ResultColumn{L"Description", 200},
};

constexpr std::array kGroupTypeColumns = {ResultColumn{L"Name", 160}, ResultColumn{L"Description", 360}};

constexpr std::array kViewColumns = {
    ResultColumn{L"View Name", 120}, ResultColumn{L"Level 1 Group Type", 120},
    ResultColumn{L"Level 2 Group Type", 120}, ResultColumn{L"Level 3 Group Type", 120},
};

constexpr std::array kPreferenceColumns = {
    ResultColumn{L"Preference", 200}, ResultColumn{L"Value", 50}, ResultColumn{L"Description", 850}};

constexpr std::array kRepositoryColumns = {
    ResultColumn{L"Name", 100},         ResultColumn{L"Location", 150},     ResultColumn{L"Username", 100},
    ResultColumn{L"FTP Location", 100}, ResultColumn{L"FTP Username", 100},
};

// The three group headers are no fixed texts (see kFirstGroupColumn).
constexpr std::array kDefaultImageColumns = {
    ResultColumn{L"Image Name", 120}, ResultColumn{L"Media Size", 65}, ResultColumn{L"", 100},
    ResultColumn{L"", 100},           ResultColumn{L"", 100},          ResultColumn{L"O.S.", 40},
};

constexpr std::array kIPRangeColumns = {ResultColumn{L"Start", 120}, ResultColumn{L"Finish", 120}};

// Used for every child-item type that has no case of its own in ResultColumnSet.
constexpr std::array kDefaultColumns = {ResultColumn{L"Name", 130}, ResultColumn{L"Description", 400}};

}  // namespace

// The switch is on the type of the node's child items, not on the node's own type. A folder's
// columns describe what it lists. NODETYPE_CLIENT and NODETYPE_LISTED_CLIENT share one set. Any
// other value falls to the default set, so a span with at least two columns always comes back.
std::span<const ResultColumn> ResultColumnSet(std::int32_t childItemType) {
  switch (childItemType) {
    case NODETYPE_CLIENT:
    case NODETYPE_LISTED_CLIENT:
      return kClientColumns;
    case NODETYPE_CATEGORY:
      return kCategoryColumns;
    case NODETYPE_PACKAGE:
      return kPackageColumns;
    case NODETYPE_UPDATE:
      return kUpdateColumns;
    case NODETYPE_LOG_ENTRY:
      return kLogEntryColumns;
    case NODETYPE_USER:
      return kUserColumns;
    case NODETYPE_SUBNET:
      return kSubnetColumns;
    case NODETYPE_GROUP_TYPE:
      return kGroupTypeColumns;
    case NODETYPE_VIEW:
      return kViewColumns;
    case NODETYPE_PREFERENCE_LIST:
      return kPreferenceColumns;
    case NODETYPE_REPOSITORY:
      return kRepositoryColumns;
    case NODETYPE_DEFAULT_IMAGE:
      return kDefaultImageColumns;
    case NODETYPE_IP_RANGE:
      return kIPRangeColumns;
    default:
      return kDefaultColumns;
  }
}

// The stored title is the format string and kProductName its one argument, so "%s Agent" becomes
// the product name followed by " Agent". The result is a new string, and the column keeps its view
// on the static text.
std::wstring ColumnTitle(const ResultColumn& column) {
  return tolmira::text::format(std::wstring(column.title), kProductName);
}
