/*
 * Holds the fixed table of scope-pane menu items, in menu order, each with its command id, texts,
 * console insertion point, required insertion-allowed bit and node-type list. ScopeMenuItems
 * exposes the whole table so AddMenuItems can scan it by node type. FindScopeMenuItem looks up one
 * item by command id for the items AddMenuItems adds by its own rules. The table and its node-type
 * arrays are constexpr, and the texts are views of string literals, so every reference handed out
 * stays valid for the whole program.
 */
#include "console/scope/menu/ScopeMenuItems.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Short names for the console's insertion-point ids and insertion-allowed bits, so the table rows
// fit on a line.
constexpr long kTop = CCM_INSERTIONPOINTID_PRIMARY_TOP;
constexpr long kNew = CCM_INSERTIONPOINTID_PRIMARY_NEW;
constexpr long kTask = CCM_INSERTIONPOINTID_PRIMARY_TASK;
constexpr long kTopAllowed = CCM_INSERTIONALLOWED_TOP;
constexpr long kNewAllowed = CCM_INSERTIONALLOWED_NEW;
constexpr long kTaskAllowed = CCM_INSERTIONALLOWED_TASK;

// An empty list means the scan in AddMenuItems never matches the item, so it appears only where
// AddMenuItems adds it explicitly.
constexpr std::array<std::int32_t, 0> kByRule = {};
// These arrays are namespace-scope constants, so the spans that the table rows keep into them
// never dangle.
constexpr std::array<std::int32_t, 2> kSoftware = {8, 9};
constexpr std::array<std::int32_t, 1> kCategory = {9};
constexpr std::array<std::int32_t, 1> kUpdates = {12};
constexpr std::array<std::int32_t, 3> kReports = {15, 16, 21};
constexpr std::array<std::int32_t, 1> kViews = {42};
constexpr std::array<std::int32_t, 1> kSubnets = {36};
constexpr std::array<std::int32_t, 1> kIPRanges = {70};
constexpr std::array<std::int32_t, 1> kUsers = {33};
constexpr std::array<std::int32_t, 1> kDefaultConfigurations = {67};
constexpr std::array<std::int32_t, 1> kRepositories = {50};

// Row order is menu order for the node-type scan. The literal command ids equal the header's kMenu
// constants. Ids that the header declares but the table lacks, such as kMenuCategoryProperties and
// kMenuArchiveLog, cannot be looked up through FindScopeMenuItem.
constexpr std::array kItems = {
    ScopeMenuItem{32768, L"Run Wizard...", L"Run a Wizard", kTask, kTaskAllowed, kByRule},
    ScopeMenuItem{32782, L"Database...", L"Add a new database", kNew, kNewAllowed, kByRule},
    ScopeMenuItem{32793, L"Open", L"Opens the database", kTop, kTopAllowed, kByRule},
    ScopeMenuItem{32806, L"Export Database Tables", L"Exports Specific Database Tables", kTop, kTopAllowed, kByRule},
    ScopeMenuItem{32789, L"Client...", L"Manually enter a new client", kNew, kNewAllowed, kByRule},
    ScopeMenuItem{32769, L"Group...", L"Adds a new client group to the Client Manager", kNew, kNewAllowed, kByRule},
    ScopeMenuItem{32812, L"Find All Clients", L"Search for new clients on the network", kTop, kTopAllowed, kByRule},
    ScopeMenuItem{32779, L"Find New Clients", L"Search for new clients on the network", kTop, kTopAllowed, kByRule},
    // Shown at the top, but only where New items are allowed.
    ScopeMenuItem{32783, L"Switch View...", L"Switches to a different predefined view of the client hierarchy", kTop,
                  kNewAllowed, kByRule},
    ScopeMenuItem{32771, L"Software Package...", L"Adds a new software package to the Software Manager", kNew,
                  kNewAllowed, kSoftware},
    ScopeMenuItem{32780, L"Properties", L"Edit the properties of selected node", kTop, kTopAllowed, kCategory},
    ScopeMenuItem{32773, L"Update...", L"Schedules a new client update in the Update Manager", kNew, kNewAllowed,
                  kUpdates},
    ScopeMenuItem{32776, L"Report...", L"Generates a new report", kNew, kNewAllowed, kReports},
    ScopeMenuItem{32774, L"View...", L"Adds a new view to the Client Manager Views", kNew, kNewAllowed, kViews},
    ScopeMenuItem{32778, L"Subnet...", L"Create a new subnet", kNew, kNewAllowed, kSubnets},
    ScopeMenuItem{32813, L"IP Range...", L"Create a new IP range", kNew, kNewAllowed, kIPRanges},
    ScopeMenuItem{32772, L"User...", L"Add a new user", kNew, kNewAllowed, kUsers},
    ScopeMenuItem{32792, L"Default Client Configuration...", L"Set up default client configurations", kNew,
                  kNewAllowed, kDefaultConfigurations},
    ScopeMenuItem{32811, L"Software Repository...", L"Create a new software repository", kNew, kNewAllowed,
                  kRepositories},
};

}  // namespace

// The span covers the constexpr array directly, with no copy, so callers see every row in table
// order.
std::span<const ScopeMenuItem> ScopeMenuItems() { return kItems; }

// Linear search over the table. The first row with the id wins, and the ids here are distinct.
const ScopeMenuItem& FindScopeMenuItem(long command) {
  const auto* found =
      std::find_if(kItems.begin(), kItems.end(), [command](const ScopeMenuItem& item) { return item.command == command; });
  // Only the table's own ids are asked for.
  if (found == kItems.end()) std::abort();
  // Found rows are returned by reference into the constant table, so callers may keep the views of
  // name and statusText beyond the call.
  return *found;
}
