/*
 * Gives a notification's name by indexing a table of names laid out from MMCN_ACTIVATE on. A value
 * outside the table is printed as a hexadecimal number instead.
 */
#include "platform/mmc/console/notification_names.h"

#include <cstdio>

namespace tolmira::mmc::console {
namespace {

// In the order of MMC_NOTIFY_TYPE, from MMCN_ACTIVATE on.
constexpr const char* kNames[] = {
    "MMCN_ACTIVATE",        "MMCN_ADD_IMAGES",  "MMCN_BTN_CLICK",      "MMCN_CLICK",        "MMCN_COLUMN_CLICK",
    "MMCN_CONTEXTMENU",     "MMCN_CUTORMOVE",   "MMCN_DBLCLICK",       "MMCN_DELETE",       "MMCN_DESELECT_ALL",
    "MMCN_EXPAND",          "MMCN_HELP",        "MMCN_MENU_BTNCLICK",  "MMCN_MINIMIZED",    "MMCN_PASTE",
    "MMCN_PROPERTY_CHANGE", "MMCN_QUERY_PASTE", "MMCN_REFRESH",        "MMCN_REMOVE_CHILDREN", "MMCN_RENAME",
    "MMCN_SELECT",          "MMCN_SHOW",        "MMCN_VIEW_CHANGE",    "MMCN_SNAPINHELP",   "MMCN_CONTEXTHELP",
    "MMCN_PRELOAD",
};
// Compilation fails if the table's length and the range MMCN_ACTIVATE to MMCN_PRELOAD differ; the
// order of the names is not checked.
static_assert(sizeof kNames / sizeof kNames[0] == MMCN_PRELOAD - MMCN_ACTIVATE + 1);

}  // namespace

std::string notification_name(MMC_NOTIFY_TYPE event) {
  // A value below MMCN_ACTIVATE gives a negative index and so takes the numeric path.
  const int index = static_cast<int>(event) - MMCN_ACTIVATE;
  if (index >= 0 && index < static_cast<int>(sizeof kNames / sizeof kNames[0])) return kNames[index];
  char number[16];
  // A value of 255 prints as "0xFF". At most eight hex digits are needed, which leaves ample room
  // in 16 characters.
  std::snprintf(number, sizeof number, "0x%X", static_cast<unsigned>(event));
  return number;
}

}  // namespace tolmira::mmc::console
