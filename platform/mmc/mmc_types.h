#pragma once
// The values a snap-in and the console exchange: cookies and item handles,
// notifications with their arguments, scope and result items, menu items,
// console verbs, toolbar buttons and result-view options.
#include <cstdint>

#include "platform/base/win_types.h"
#include "platform/com/guid.h"

using LONG_PTR = std::intptr_t;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;

// A snap-in's own value for an item (usually the address of its node). 0 is
// the snap-in's static node.
using MMC_COOKIE = LONG_PTR;
// The console's handles of scope items and result items; 0 is none.
using HSCOPEITEM = LONG_PTR;
using HRESULTITEM = LONG_PTR;

// Cookies the console gives to data objects that stand for a selection of
// several result items. Special cookies lie from -10 to -1.
constexpr MMC_COOKIE MMC_MULTI_SELECT_COOKIE = -2;
constexpr MMC_COOKIE MMC_WINDOW_COOKIE = -3;
constexpr bool IsSpecialCookie(MMC_COOKIE cookie) { return cookie >= -10 && cookie <= -1; }

// Text pointer that means "ask the snap-in's GetDisplayInfo". Internal
// linkage, one constant per source file.
const LPOLESTR MMC_CALLBACK = reinterpret_cast<LPOLESTR>(static_cast<std::intptr_t>(-1));

// The word halves of a notification argument (MMCN_SELECT: scope item in the
// low word, selected in the high word).
constexpr WORD LOWORD(LPARAM value) { return static_cast<WORD>(static_cast<std::uintptr_t>(value) & 0xFFFF); }
constexpr WORD HIWORD(LPARAM value) { return static_cast<WORD>((static_cast<std::uintptr_t>(value) >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
  return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

// What a data object stands for.
enum DATA_OBJECT_TYPES {
  CCT_SCOPE = 0x8000,
  CCT_RESULT = 0x8001,
  CCT_SNAPIN_MANAGER = 0x8002,
  CCT_UNINITIALIZED = 0xFFFF,
};

// Notifications to IComponentData::Notify, IComponent::Notify and
// IExtendControlbar::ControlbarNotify, with (data object, arg, param):
//   MMCN_ACTIVATE        item's data object; arg TRUE when activated
//   MMCN_ADD_IMAGES      data object; arg IImageList* of the result pane;
//                        param the HSCOPEITEM shown
//   MMCN_BTN_CLICK       (ControlbarNotify) arg the IDataObject* of the
//                        selection; param the button's command id
//   MMCN_DBLCLICK        the double-clicked item's data object
//   MMCN_DELETE          the data object of the items to delete
//   MMCN_DESELECT_ALL    no data object
//   MMCN_EXPAND          scope item's data object; arg TRUE to expand;
//                        param the HSCOPEITEM
//   MMCN_PASTE           target's data object; arg the IDataObject* of the
//                        source; param an IDataObject** that receives the
//                        data object of the items the console then removes
//                        (null: none)
//   MMCN_PROPERTY_CHANGE param the value the property page sent
//   MMCN_QUERY_PASTE     target's data object; arg the source IDataObject*;
//                        S_OK allows the paste
//   MMCN_REFRESH         the data object of the item to refresh
//   MMCN_REMOVE_CHILDREN scope item's data object; arg the HSCOPEITEM
//   MMCN_RENAME          item's data object; param the new name (LPOLESTR);
//                        S_OK accepts it
//   MMCN_SELECT          item's data object; arg LOWORD scope-item flag,
//                        HIWORD selected flag (ControlbarNotify: the same in
//                        arg and the data object in param)
//   MMCN_SHOW            scope item's data object; arg TRUE when it is shown
//                        in the result pane, FALSE when it leaves; param the
//                        HSCOPEITEM
//   MMCN_VIEW_CHANGE     the data object of IConsole::UpdateAllViews; arg its
//                        data, param its hint
enum MMC_NOTIFY_TYPE {
  MMCN_ACTIVATE = 0x8001,
  MMCN_ADD_IMAGES,
  MMCN_BTN_CLICK,
  MMCN_CLICK,
  MMCN_COLUMN_CLICK,
  MMCN_CONTEXTMENU,
  MMCN_CUTORMOVE,
  MMCN_DBLCLICK,
  MMCN_DELETE,
  MMCN_DESELECT_ALL,
  MMCN_EXPAND,
  MMCN_HELP,
  MMCN_MENU_BTNCLICK,
  MMCN_MINIMIZED,
  MMCN_PASTE,
  MMCN_PROPERTY_CHANGE,
  MMCN_QUERY_PASTE,
  MMCN_REFRESH,
  MMCN_REMOVE_CHILDREN,
  MMCN_RENAME,
  MMCN_SELECT,
  MMCN_SHOW,
  MMCN_VIEW_CHANGE,
  MMCN_SNAPINHELP,
  MMCN_CONTEXTHELP,
  MMCN_PRELOAD,
};

// SCOPEDATAITEM::mask: which fields are valid.
constexpr UINT SDI_STR = 0x00002;
constexpr UINT SDI_IMAGE = 0x00004;
constexpr UINT SDI_OPENIMAGE = 0x00008;
constexpr UINT SDI_STATE = 0x00010;
constexpr UINT SDI_PARAM = 0x00020;
constexpr UINT SDI_CHILDREN = 0x00040;
// Where InsertItem puts the item relative to `relativeID` (no flag: the
// last child of relativeID).
constexpr UINT SDI_PARENT = 0x00000;
constexpr UINT SDI_PREVIOUS = 0x10000000;
constexpr UINT SDI_NEXT = 0x20000000;
constexpr UINT SDI_FIRST = 0x08000000;

// A scope-pane item. For InsertItem: the parent (relativeID), the text
// (displayname, MMC_CALLBACK to ask GetDisplayInfo), images, the children
// count shown before expansion (cChildren 0: no expand sign) and lParam, the
// snap-in's cookie; the console returns the new handle in ID.
struct SCOPEDATAITEM {
  UINT mask = 0;
  LPOLESTR displayname = nullptr;
  int nImage = 0;
  int nOpenImage = 0;
  UINT nState = 0;
  int cChildren = 0;
  LPARAM lParam = 0;
  HSCOPEITEM relativeID = 0;
  HSCOPEITEM ID = 0;
};
using LPSCOPEDATAITEM = SCOPEDATAITEM*;

// RESULTDATAITEM::mask.
constexpr UINT RDI_STR = 0x0002;
constexpr UINT RDI_IMAGE = 0x0004;
constexpr UINT RDI_STATE = 0x0008;
constexpr UINT RDI_PARAM = 0x0010;
constexpr UINT RDI_INDEX = 0x0020;
constexpr UINT RDI_INDENT = 0x0040;

// Result item states (nState, ModifyItemState, GetNextItem).
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;

// A result-pane item. `nCol` names the column whose text GetDisplayInfo is
// asked for; `bScopeItem` is TRUE for a scope node shown in the list.
struct RESULTDATAITEM {
  UINT mask = 0;
  BOOL bScopeItem = 0;
  HRESULTITEM itemID = 0;
  int nIndex = 0;
  int nCol = 0;
  LPOLESTR str = nullptr;
  int nImage = 0;
  UINT nState = 0;
  LPARAM lParam = 0;
  int iIndent = 0;
};
using LPRESULTDATAITEM = RESULTDATAITEM*;

// Column formats of IHeaderCtrl::InsertColumn; MMCLV_AUTO as a width lets
// the console choose.
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr int MMCLV_AUTO = -1;

// Result-view options of IComponent::GetResultViewType.
constexpr long MMC_VIEW_OPTIONS_NONE = 0x0000;
constexpr long MMC_VIEW_OPTIONS_NOLISTVIEWS = 0x0001;
constexpr long MMC_VIEW_OPTIONS_MULTISELECT = 0x0002;

// Menu items (IContextMenuCallback::AddItem).
constexpr LONG CCM_INSERTIONPOINTID_PRIMARY_TOP = static_cast<LONG>(0xA0000000);
constexpr LONG CCM_INSERTIONPOINTID_PRIMARY_NEW = static_cast<LONG>(0xA0000001);
constexpr LONG CCM_INSERTIONPOINTID_PRIMARY_TASK = static_cast<LONG>(0xA0000002);
constexpr LONG CCM_INSERTIONPOINTID_PRIMARY_VIEW = static_cast<LONG>(0xA0000003);
// The places where the console allows items (AddMenuItems' in/out flags).
constexpr long CCM_INSERTIONALLOWED_TOP = 0x1;
constexpr long CCM_INSERTIONALLOWED_NEW = 0x2;
constexpr long CCM_INSERTIONALLOWED_TASK = 0x4;
constexpr long CCM_INSERTIONALLOWED_VIEW = 0x8;
// Item flags (fFlags).
constexpr long MF_STRING = 0x0000;
constexpr long MF_ENABLED = 0x0000;
constexpr long MF_GRAYED = 0x0001;
constexpr long MF_DISABLED = 0x0002;
constexpr long MF_CHECKED = 0x0008;
constexpr long MF_SEPARATOR = 0x0800;

struct CONTEXTMENUITEM {
  LPWSTR strName = nullptr;
  LPWSTR strStatusBarText = nullptr;
  LONG lCommandID = 0;
  LONG lInsertionPointID = 0;
  LONG fFlags = 0;
  LONG fSpecialFlags = 0;
};

// Console verbs (IConsoleVerb).
enum MMC_CONSOLE_VERB {
  MMC_VERB_NONE = 0,
  MMC_VERB_OPEN,
  MMC_VERB_COPY,
  MMC_VERB_PASTE,
  MMC_VERB_DELETE,
  MMC_VERB_PROPERTIES,
  MMC_VERB_RENAME,
  MMC_VERB_REFRESH,
  MMC_VERB_PRINT,
  MMC_VERB_CUT,
};

// States of verbs and toolbar buttons.
enum MMC_BUTTON_STATE {
  ENABLED = 0x01,
  CHECKED = 0x02,
  HIDDEN = 0x04,
  INDETERMINATE = 0x08,
  BUTTONPRESSED = 0x10,
};

// Controls of IControlbar::Create.
enum MMC_CONTROL_TYPE {
  TOOLBAR = 0,
  MENUBUTTON,
  COMBOBOXBAR,
};

// Toolbar buttons: state and style bits of MMCBUTTON.
constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;
constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_CHECK = 0x02;

// One toolbar button: the image index in the bitmaps added so far, the
// command id sent with MMCN_BTN_CLICK, the state and style, text and tooltip.
struct MMCBUTTON {
  int nBitmap = 0;
  int idCommand = 0;
  BYTE fsState = 0;
  BYTE fsType = 0;
  LPWSTR lpButtonText = nullptr;
  LPWSTR lpTooltipText = nullptr;
};

// The standard clipboard formats, by name; a snap-in registers them (and
// its own) with RegisterClipboardFormat.
constexpr const wchar_t* CCF_NODETYPE = L"CCF_NODETYPE";
constexpr const wchar_t* CCF_SZNODETYPE = L"CCF_SZNODETYPE";
constexpr const wchar_t* CCF_DISPLAY_NAME = L"CCF_DISPLAY_NAME";
constexpr const wchar_t* CCF_SNAPIN_CLASSID = L"CCF_SNAPIN_CLASSID";
constexpr const wchar_t* CCF_OBJECT_TYPES_IN_MULTI_SELECT = L"CCF_OBJECT_TYPES_IN_MULTI_SELECT";
constexpr const wchar_t* CCF_MULTI_SELECT_SNAPINS = L"CCF_MULTI_SELECT_SNAPINS";
