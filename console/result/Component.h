#pragma once
// CComponent: the snap-in's result-pane object, one per console window. So
// far it does what the console needs for the tree to show: it takes the
// console's interfaces, tells the scope pane when its window becomes the
// active one, hands out data objects (through the scope pane, which makes
// their node the current node), asks for the default list view and gives
// the texts of the items in it. The result pane's columns, items, verbs,
// menus and toolbar come with the result pane itself.
#include "platform/mmc/com_object.h"
#include "platform/mmc/mmc.h"

class CComponentData;

class CComponent final : public tolmira::mmc::ComObject<IComponent> {
 public:
  // `scope` is the scope pane that created this object (none when the class
  // object made it). Holds the library's lock count while it lives.
  explicit CComponent(CComponentData* scope = nullptr);

  HRESULT Initialize(IConsole* console) override;
  // MMCN_ACTIVATE of this window makes it the scope pane's result pane;
  // every notification answers S_OK.
  HRESULT Notify(IDataObject* dataObject, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) override;
  HRESULT Destroy(MMC_COOKIE cookie) override;
  HRESULT QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES type, IDataObject** dataObject) override;
  // The default list view: no view type of its own, S_FALSE.
  HRESULT GetResultViewType(MMC_COOKIE cookie, LPOLESTR* viewType, long* options) override;
  // A scope item's name, or a result item's column text.
  HRESULT GetDisplayInfo(RESULTDATAITEM* item) override;
  // The same answer as the scope pane's: E_NOTIMPL.
  HRESULT CompareObjects(IDataObject* first, IDataObject* second) override;

 private:
  ~CComponent() override;
  void* find_interface(REFIID riid) override;

  CComponentData* m_pComponentData = nullptr;
  IConsole2* m_pConsole = nullptr;
  IResultData* m_pResultData = nullptr;
  IHeaderCtrl* m_pHeaderCtrl = nullptr;
};
