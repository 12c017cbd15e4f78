#pragma once
// The items of the scope pane's context menu: command id, texts, where the
// console shows them and on which node types. The client-tree items (node
// types 2 to 5) and the database items follow rules of their own (see
// CComponentData::AddMenuItems); the node types listed here are those the
// item is offered on without a rule.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/mmc/mmc_types.h"

inline constexpr long kMenuRunWizard = 32768;
inline constexpr long kMenuNewGroup = 32769;
inline constexpr long kMenuNewPackage = 32771;
inline constexpr long kMenuNewUser = 32772;
inline constexpr long kMenuNewUpdate = 32773;
inline constexpr long kMenuNewView = 32774;
inline constexpr long kMenuCategoryProperties = 32775;
inline constexpr long kMenuNewReport = 32776;
inline constexpr long kMenuNewSubnet = 32778;
inline constexpr long kMenuFindNewClients = 32779;
inline constexpr long kMenuProperties = 32780;
inline constexpr long kMenuNewDatabase = 32782;
inline constexpr long kMenuSwitchView = 32783;
inline constexpr long kMenuNewClient = 32789;
inline constexpr long kMenuArchiveLog = 32791;
inline constexpr long kMenuNewDefaultConfiguration = 32792;
inline constexpr long kMenuOpen = 32793;
inline constexpr long kMenuExportTables = 32806;
inline constexpr long kMenuNewRepository = 32811;
inline constexpr long kMenuFindAllClients = 32812;
inline constexpr long kMenuNewIPRange = 32813;

struct ScopeMenuItem {
  long command;
  std::wstring_view name;
  std::wstring_view statusText;
  long insertionPoint;   // CCM_INSERTIONPOINTID_PRIMARY_...
  long allowedWhen;      // the CCM_INSERTIONALLOWED_ bit the item needs
  std::span<const std::int32_t> nodeTypes;

  bool offeredWith(long allowed) const { return (allowed & allowedWhen) != 0; }
};

// Every item, in menu order.
std::span<const ScopeMenuItem> ScopeMenuItems();
// The item of a command id of the table.
const ScopeMenuItem& FindScopeMenuItem(long command);
