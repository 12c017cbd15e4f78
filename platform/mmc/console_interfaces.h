#pragma once
// The console's side: the interfaces a snap-in receives from the console
// (IConsole2 and what it hands out) to fill the scope pane, the result list,
// its columns, the verbs, images, the toolbar and the context menu.
// Slots are the declaration order, after IUnknown's three.
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
#include "platform/mmc/data_object.h"
#include "platform/mmc/mmc_types.h"
#include "platform/mmc/pictures.h"
#include "platform/window/window.h"

struct IHeaderCtrl;
struct IToolbar;
struct IImageList;
struct IConsoleVerb;
struct IExtendControlbar;

constexpr IID IID_IConsole = tolmira::com::make_guid("{BE91E888-C01C-493B-A693-528A4FC37CB7}");
constexpr IID IID_IConsole2 = tolmira::com::make_guid("{4B9BE9DD-D9F8-4F0F-83A7-2F05E2C8B917}");
constexpr IID IID_IConsoleNameSpace = tolmira::com::make_guid("{EEECE6FD-1FAD-4D4D-BC5D-FD5ABA0D7C8E}");
constexpr IID IID_IConsoleNameSpace2 = tolmira::com::make_guid("{986DA0D9-F45B-4032-AD24-859029BB71CA}");
constexpr IID IID_IResultData = tolmira::com::make_guid("{E14ADCDC-6684-4FB3-B6E2-D97AE2477A47}");
constexpr IID IID_IHeaderCtrl = tolmira::com::make_guid("{F1E1AAE5-227E-4006-9A44-C495CA4DA222}");
constexpr IID IID_IHeaderCtrl2 = tolmira::com::make_guid("{5CEB3062-14CF-4F9A-9AB5-77CBE57A8EE0}");
constexpr IID IID_IConsoleVerb = tolmira::com::make_guid("{CAAE7B0A-6ECF-4652-A3CF-6C6C8EF87D47}");
constexpr IID IID_IImageList = tolmira::com::make_guid("{0C595C41-D2F4-4072-8627-329544F1D72E}");
constexpr IID IID_IControlbar = tolmira::com::make_guid("{04FBA01A-C867-48EE-BEB2-4C24AC9D5A3A}");
constexpr IID IID_IToolbar = tolmira::com::make_guid("{E471E350-8638-4C03-ADE3-7C4C4BBCB8B8}");
constexpr IID IID_IContextMenuCallback = tolmira::com::make_guid("{F3E65E40-E635-430C-8FD7-62DD667285F1}");
constexpr IID IID_IDisplayHelp = tolmira::com::make_guid("{BB181CA3-642E-4CCD-A37A-3F94C4B88552}");

// Message-box style bits and answers of IConsole::MessageBox.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONWARNING = 0x0030;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct IConsole : IUnknown {
  // Hands the console the snap-in's column header (null: none).
  virtual HRESULT SetHeader(IHeaderCtrl* header) = 0;
  // The image lists of the scope pane and of this view's result pane.
  virtual HRESULT QueryScopeImageList(IImageList** images) = 0;
  virtual HRESULT QueryResultImageList(IImageList** images) = 0;
  // Sends MMCN_VIEW_CHANGE with `data` and `hint` to every component of the
  // snap-in, the data object given.
  virtual HRESULT UpdateAllViews(IDataObject* data_object, LPARAM data, LONG_PTR hint) = 0;
  // A modal message box owned by the console; *result (when given) is the
  // button pressed (IDOK, IDYES, ...).
  virtual HRESULT MessageBox(LPCWSTR text, LPCWSTR title, UINT style, int* result) = 0;
  // The console verbs of this view.
  virtual HRESULT QueryConsoleVerb(IConsoleVerb** verbs) = 0;
  // Selects a scope item, so that its result pane is shown again.
  virtual HRESULT SelectScopeItem(HSCOPEITEM item) = 0;
  // The console's main window, owner of the snap-in's dialogs.
  virtual HRESULT GetMainWindow(tolmira::window::HWND* window) = 0;

 protected:
  ~IConsole() = default;
};

struct IConsole2 : IConsole {
  // Expands (TRUE) or collapses a scope item in the view.
  virtual HRESULT Expand(HSCOPEITEM item, BOOL expand) = 0;
  // The status bar: parts joined by '|'; a middle part "%N" is a progress
  // value of N percent.
  virtual HRESULT SetStatusText(LPOLESTR text) = 0;

 protected:
  ~IConsole2() = default;
};

struct IConsoleNameSpace : IUnknown {
  // Inserts a scope item below (or beside, by the SDI_ position flags)
  // `item->relativeID`; the new handle is returned in item->ID.
  // E_INVALIDARG for an unknown relative item.
  virtual HRESULT InsertItem(SCOPEDATAITEM* item) = 0;
  // Deletes the children of `item`, and the item itself when `delete_this`
  // is nonzero.
  virtual HRESULT DeleteItem(HSCOPEITEM item, long delete_this) = 0;
  // Changes the fields of item->ID named by item->mask.
  virtual HRESULT SetItem(SCOPEDATAITEM* item) = 0;
  // Reads the fields of item->ID named by item->mask (the text as given).
  virtual HRESULT GetItem(SCOPEDATAITEM* item) = 0;
  // The first child, the next sibling and the parent of a scope item, with
  // their cookies; a missing one gives 0 and S_OK.
  virtual HRESULT GetChildItem(HSCOPEITEM item, HSCOPEITEM* child, MMC_COOKIE* cookie) = 0;
  virtual HRESULT GetNextItem(HSCOPEITEM item, HSCOPEITEM* next, MMC_COOKIE* cookie) = 0;
  virtual HRESULT GetParentItem(HSCOPEITEM item, HSCOPEITEM* parent, MMC_COOKIE* cookie) = 0;

 protected:
  ~IConsoleNameSpace() = default;
};

struct IConsoleNameSpace2 : IConsoleNameSpace {
  // Expands a scope item without showing it (MMCN_EXPAND reaches the
  // snap-in once).
  virtual HRESULT Expand(HSCOPEITEM item) = 0;

 protected:
  ~IConsoleNameSpace2() = default;
};

struct IResultData : IUnknown {
  // Appends an item (or inserts it at item->nIndex when RDI_INDEX is set);
  // the new handle is returned in item->itemID.
  virtual HRESULT InsertItem(RESULTDATAITEM* item) = 0;
  // Deletes one item. E_INVALIDARG for an unknown handle.
  virtual HRESULT DeleteItem(HRESULTITEM item, int column) = 0;
  // The handle of the item whose lParam is `param`; E_FAIL when there is none.
  virtual HRESULT FindItemByLParam(LPARAM param, HRESULTITEM* item) = 0;
  virtual HRESULT DeleteAllRsltItems() = 0;
  // Changes the fields of item->itemID named by item->mask.
  virtual HRESULT SetItem(RESULTDATAITEM* item) = 0;
  // Reads an item: the one item->itemID names, or, when itemID is 0, the one
  // at position item->nIndex in the list's current order. Fills itemID,
  // lParam, nImage, nState and nIndex. E_INVALIDARG when there is none.
  virtual HRESULT GetItem(RESULTDATAITEM* item) = 0;
  // The next item after position item->nIndex (-1: from the start) whose
  // state has all the bits of item->nState; S_FALSE when there is none.
  virtual HRESULT GetNextItem(RESULTDATAITEM* item) = 0;
  // Adds and removes state bits of the item at `index` (or `item` when not 0).
  virtual HRESULT ModifyItemState(int index, HRESULTITEM item, UINT add, UINT remove) = 0;
  // The text of the description bar above the list.
  virtual HRESULT SetDescBarText(LPOLESTR text) = 0;
  // Asks the snap-in again for the texts and image of an item.
  virtual HRESULT UpdateItem(HRESULTITEM item) = 0;

 protected:
  ~IResultData() = default;
};

struct IHeaderCtrl : IUnknown {
  // Inserts a column at `column`; E_INVALIDARG beyond the last column + 1.
  virtual HRESULT InsertColumn(int column, LPCWSTR title, int format, int width) = 0;
  // Deletes a column; E_INVALIDARG when there is none at `column`.
  virtual HRESULT DeleteColumn(int column) = 0;
  virtual HRESULT SetColumnText(int column, LPCWSTR title) = 0;
  // The title in memory from CoTaskMemAlloc, which the caller frees.
  virtual HRESULT GetColumnText(int column, LPOLESTR* title) = 0;
  virtual HRESULT SetColumnWidth(int column, int width) = 0;
  virtual HRESULT GetColumnWidth(int column, int* width) = 0;

 protected:
  ~IHeaderCtrl() = default;
};

struct IHeaderCtrl2 : IHeaderCtrl {
  // The number of columns.
  virtual HRESULT GetColumnCount(int* count) = 0;

 protected:
  ~IHeaderCtrl2() = default;
};

struct IConsoleVerb : IUnknown {
  virtual HRESULT GetVerbState(MMC_CONSOLE_VERB verb, MMC_BUTTON_STATE state, BOOL* value) = 0;
  virtual HRESULT SetVerbState(MMC_CONSOLE_VERB verb, MMC_BUTTON_STATE state, BOOL value) = 0;
  // The verb run by a double-click or Enter.
  virtual HRESULT SetDefaultVerb(MMC_CONSOLE_VERB verb) = 0;
  virtual HRESULT GetDefaultVerb(MMC_CONSOLE_VERB* verb) = 0;

 protected:
  ~IConsoleVerb() = default;
};

struct IImageList : IUnknown {
  // Stores an icon as image `index`.
  virtual HRESULT ImageListSetIcon(HICON icon, long index) = 0;
  // Stores the images of a strip of square 16x16 (small) and 32x32 (large)
  // images from index `start` on; pixels of colour `mask` are transparent.
  virtual HRESULT ImageListSetStrip(HBITMAP small_strip, HBITMAP large_strip, long start, COLORREF mask) = 0;

 protected:
  ~IImageList() = default;
};

struct IControlbar : IUnknown {
  // A new control of `type` whose events go to `extension`; for TOOLBAR the
  // control answers IID_IToolbar.
  virtual HRESULT Create(MMC_CONTROL_TYPE type, IExtendControlbar* extension, IUnknown** control) = 0;
  // Shows a control made by Create in the console's control bar.
  virtual HRESULT Attach(MMC_CONTROL_TYPE type, IUnknown* control) = 0;
  // Takes a control off the control bar.
  virtual HRESULT Detach(IUnknown* control) = 0;

 protected:
  ~IControlbar() = default;
};

struct IToolbar : IUnknown {
  // Adds `count` images of `width` x `height` from a strip; pixels of colour
  // `mask` are transparent.
  virtual HRESULT AddBitmap(int count, HBITMAP strip, int width, int height, COLORREF mask) = 0;
  // Appends buttons.
  virtual HRESULT AddButtons(int count, MMCBUTTON* buttons) = 0;
  // Inserts a button at `index`.
  virtual HRESULT InsertButton(int index, MMCBUTTON* button) = 0;
  virtual HRESULT DeleteButton(int index) = 0;
  // The state of the button with command id `command`; E_INVALIDARG when
  // there is none.
  virtual HRESULT GetButtonState(int command, MMC_BUTTON_STATE state, BOOL* value) = 0;
  virtual HRESULT SetButtonState(int command, MMC_BUTTON_STATE state, BOOL value) = 0;

 protected:
  ~IToolbar() = default;
};

struct IContextMenuCallback : IUnknown {
  // Adds one item to the menu being built; E_INVALIDARG for a null item or
  // an unknown insertion point.
  virtual HRESULT AddItem(CONTEXTMENUITEM* item) = 0;

 protected:
  ~IContextMenuCallback() = default;
};

struct IDisplayHelp : IUnknown {
  // Shows a help topic "file::/topic"; the console takes over (frees) the
  // text, which comes from CoTaskMemAlloc.
  virtual HRESULT ShowTopic(LPOLESTR topic) = 0;

 protected:
  ~IDisplayHelp() = default;
};
