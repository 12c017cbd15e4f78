#pragma once
// The snap-in's side: the interfaces the console creates and calls. The
// console creates the snap-in's IComponentData by its class id, hands it
// itself with Initialize, and asks it for one IComponent per view.
// Slots are the declaration order, after IUnknown's three.
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
#include "platform/mmc/console_interfaces.h"
#include "platform/mmc/data_object.h"
#include "platform/mmc/mmc_types.h"
#include "platform/mmc/pictures.h"
#include "platform/mmc/stream.h"

constexpr IID IID_IComponentData = tolmira::com::make_guid("{0F6C73CF-FFC0-48D4-A8D9-9F2A40F9E6CA}");
constexpr IID IID_IComponent = tolmira::com::make_guid("{A4EBE54A-A2BA-4F8C-B52D-F983685ABB2B}");
constexpr IID IID_IExtendContextMenu = tolmira::com::make_guid("{7A20CFBE-F7B4-4463-9D6F-D7AFFACB43AF}");
constexpr IID IID_IExtendControlbar = tolmira::com::make_guid("{5999D19A-B8B9-42D5-83B5-839243ED7A3D}");
constexpr IID IID_IPersist = tolmira::com::make_guid("{7A0E0037-3223-4185-AA33-795258832594}");
constexpr IID IID_IPersistStream = tolmira::com::make_guid("{21BF5CBE-13BC-48E9-A265-DF8FCB12E995}");
constexpr IID IID_ISnapinAbout = tolmira::com::make_guid("{EB5BD01E-1B61-40AB-8468-7CCE5E05EB2B}");
constexpr IID IID_ISnapinHelp = tolmira::com::make_guid("{4DA52972-A1F2-4FD8-A776-F01EC0B55548}");

struct IComponent;

struct IComponentData : IUnknown {
  // The console object, which answers IID_IConsole2, IID_IConsoleNameSpace2
  // and IID_IDisplayHelp.
  virtual HRESULT Initialize(IUnknown* console) = 0;
  // A new result-pane component for one view.
  virtual HRESULT CreateComponent(IComponent** component) = 0;
  // A notification about a scope item (see MMC_NOTIFY_TYPE for arguments).
  virtual HRESULT Notify(IDataObject* data_object, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) = 0;
  // The console goes away; release its interfaces.
  virtual HRESULT Destroy() = 0;
  // The data object of a scope item's cookie.
  virtual HRESULT QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES type, IDataObject** data_object) = 0;
  // Fills what the console asks for (item->mask) of the scope item whose
  // cookie is item->lParam; the text stays the snap-in's memory.
  virtual HRESULT GetDisplayInfo(SCOPEDATAITEM* item) = 0;
  // S_OK when both data objects stand for the same item.
  virtual HRESULT CompareObjects(IDataObject* first, IDataObject* second) = 0;

 protected:
  ~IComponentData() = default;
};

struct IComponent : IUnknown {
  // The console object of this view (answers IID_IConsole2, IID_IResultData
  // and IID_IHeaderCtrl2).
  virtual HRESULT Initialize(IConsole* console) = 0;
  virtual HRESULT Notify(IDataObject* data_object, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) = 0;
  virtual HRESULT Destroy(MMC_COOKIE cookie) = 0;
  virtual HRESULT QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES type, IDataObject** data_object) = 0;
  // How the result pane of a scope item is shown: *view_type null (from
  // CoTaskMemAlloc otherwise, freed by the console) is the list; a text is
  // the address of a web page to show instead. *options are
  // MMC_VIEW_OPTIONS_ bits.
  virtual HRESULT GetResultViewType(MMC_COOKIE cookie, LPOLESTR* view_type, long* options) = 0;
  // Fills what the console asks for (item->mask; the text of column
  // item->nCol) of the result item whose cookie is item->lParam.
  virtual HRESULT GetDisplayInfo(RESULTDATAITEM* item) = 0;
  virtual HRESULT CompareObjects(IDataObject* first, IDataObject* second) = 0;

 protected:
  ~IComponent() = default;
};

struct IExtendContextMenu : IUnknown {
  // Adds the snap-in's items for the item of `data_object` through
  // `callback`, at the places *insertion_allowed permits.
  virtual HRESULT AddMenuItems(IDataObject* data_object, IContextMenuCallback* callback, long* insertion_allowed) = 0;
  // Runs the item with `command_id` for the item of `data_object`.
  virtual HRESULT Command(long command_id, IDataObject* data_object) = 0;

 protected:
  ~IExtendContextMenu() = default;
};

struct IExtendControlbar : IUnknown {
  // The view's control bar (null when the view goes).
  virtual HRESULT SetControlbar(IControlbar* controlbar) = 0;
  // MMCN_SELECT, MMCN_DESELECT_ALL and MMCN_BTN_CLICK (see MMC_NOTIFY_TYPE).
  virtual HRESULT ControlbarNotify(MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) = 0;

 protected:
  ~IExtendControlbar() = default;
};

struct IPersist : IUnknown {
  virtual HRESULT GetClassID(CLSID* clsid) = 0;

 protected:
  ~IPersist() = default;
};

// The snap-in's state in the console file.
struct IPersistStream : IPersist {
  // S_OK when there are changes to save, S_FALSE otherwise.
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* stream) = 0;
  virtual HRESULT Save(IStream* stream, BOOL clear_dirty) = 0;
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;

 protected:
  ~IPersistStream() = default;
};

// What the console shows about a snap-in before adding it. Texts come from
// CoTaskMemAlloc and are freed by the console; pictures stay the snap-in's.
struct ISnapinAbout : IUnknown {
  virtual HRESULT GetSnapinDescription(LPOLESTR* description) = 0;
  virtual HRESULT GetProvider(LPOLESTR* provider) = 0;
  virtual HRESULT GetSnapinVersion(LPOLESTR* version) = 0;
  virtual HRESULT GetSnapinImage(HICON* icon) = 0;
  virtual HRESULT GetStaticFolderImage(HBITMAP* small_image, HBITMAP* small_open_image, HBITMAP* large_image,
                                       COLORREF* mask) = 0;

 protected:
  ~ISnapinAbout() = default;
};

struct ISnapinHelp : IUnknown {
  // The path of the snap-in's help file, from CoTaskMemAlloc.
  virtual HRESULT GetHelpTopic(LPOLESTR* help_file) = 0;

 protected:
  ~ISnapinHelp() = default;
};
