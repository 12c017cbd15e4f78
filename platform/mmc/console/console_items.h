#pragma once
// What the console keeps of what a snap-in gave it: scope and result items,
// columns, messages, menu items, toolbar buttons and image strips.
#include <string>
#include <vector>

#include "platform/mmc/mmc.h"
#include "platform/mmc/pictures.h"

namespace tolmira::mmc::console {

// A scope item; the static node is the root item, cookie 0.
struct ScopeItem {
  HSCOPEITEM id = 0;
  HSCOPEITEM parent = 0;
  std::vector<HSCOPEITEM> children;
  bool text_by_callback = false;
  std::wstring text;  // when not by callback
  int image = 0;
  int open_image = 0;
  int children_announced = -1;  // cChildren when SDI_CHILDREN was given
  MMC_COOKIE cookie = 0;
  bool expanded = false;  // MMCN_EXPAND was sent
};

// A result item, in list order.
struct ResultItem {
  HRESULTITEM id = 0;
  BOOL scope_item = 0;
  MMC_COOKIE cookie = 0;
  int image = 0;
  UINT state = 0;
  bool text_by_callback = false;
  std::wstring text;
};

struct Column {
  std::wstring title;
  int format = LVCFMT_LEFT;
  int width = 0;
};

struct MessageShown {
  std::wstring text;
  std::wstring title;
  UINT style = 0;
};

struct MenuItem {
  std::wstring name;
  std::wstring status_text;
  long command = 0;
  long insertion_point = 0;
  long flags = 0;
  long special_flags = 0;
};

struct ToolbarButton {
  int bitmap = 0;
  int command = 0;
  BYTE type = 0;
  std::wstring text;
  std::wstring tooltip;
  bool enabled = false;
  bool hidden = false;
  bool checked = false;
};

// An image strip handed to an image list or a toolbar.
struct ImageStrip {
  long start = 0;
  int count = 0;  // images of the small strip
  COLORREF mask = 0;
  Picture small;  // the small strip's pixels
};

}  // namespace tolmira::mmc::console
