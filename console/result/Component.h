#pragma once
// CComponent: the snap-in's result-pane object, one per console window,
// made by the scope pane's CreateComponent. It shows the children of the
// selected scope node as a list whose columns follow the node's child-item
// type, lends each item its texts and image, keeps the status bar's texts
// and the client count, and answers double-click and refresh. Its data
// objects are built from the list's selection, one item or several.
//
// The verbs, the toolbar, the result pane's own menu, paste and delete are
// the result-pane actions, which build on this object.
//
// Everything runs on the console's user-interface thread.
#include <string>

#include "platform/mmc/com_object.h"
#include "platform/mmc/mmc.h"

class CComponentData;
class CNode;

class CComponent final : public tolmira::mmc::ComObject<IComponent> {
 public:
  // `scope` is the scope pane that created this object (none when the class
  // object made it). Holds the library's lock count while it lives.
  explicit CComponent(CComponentData* scope = nullptr);

  // IComponent.
  HRESULT Initialize(IConsole* console) override;
  HRESULT Notify(IDataObject* dataObject, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) override;
  HRESULT Destroy(MMC_COOKIE cookie) override;
  HRESULT QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES type, IDataObject** dataObject) override;
  HRESULT GetResultViewType(MMC_COOKIE cookie, LPOLESTR* viewType, long* options) override;
  HRESULT GetDisplayInfo(RESULTDATAITEM* item) override;
  // The same answer as the scope pane's.
  HRESULT CompareObjects(IDataObject* first, IDataObject* second) override;

  // Columns, items and status texts of the node (MMCN_SHOW); S_FALSE and the
  // default columns without a node.
  HRESULT ShowNode(CNode* node);
  // The first selected result item, remembered on every selection.
  CNode* SelectedNode() const { return m_pSelectedNode; }
  // The number shown as the client count, and whether it is counted again.
  int ClientCount() const { return m_nClientCount; }
  bool NeedsRecount() const { return m_bRecount; }
  // The clients a populate operation has just read: they are the count
  // shown, and nothing is counted again until a paste comes from outside.
  void SetClientCount(int count) {
    m_nClientCount = count;
    m_bRecount = false;
  }

 private:
  ~CComponent() override;
  void* find_interface(REFIID riid) override;

  // Showing a node (ResultShow.cpp).
  void InsertColumns(const CNode* node);
  void InsertDefaultImageGroupHeaders(const CNode* node);
  void InsertResultItems(const CNode* node);
  void CountClients(const CNode* node);
  void SetStatusTexts(const CNode* node);

  // What the user does in the list (ResultActions.cpp).
  HRESULT OnSelect(IDataObject* dataObject, LPARAM arg);
  HRESULT OnDoubleClick(IDataObject* dataObject);
  HRESULT OnRefresh(IDataObject* dataObject);
  HRESULT OnQueryPaste(IDataObject* source);
  HRESULT RefreshNode(CNode* node);
  bool ShowingScopeItems() const;

  // Data objects (ResultDataObject.cpp).
  HRESULT QueryResultDataObject(IDataObject** dataObject);

  void ShowNullPointer() const;

  CComponentData* m_pComponentData = nullptr;
  CNode* m_pSelectedNode = nullptr;
  IConsole2* m_pConsole = nullptr;
  IConsoleVerb* m_pConsoleVerb = nullptr;
  IResultData* m_pResultData = nullptr;
  IHeaderCtrl2* m_pHeaderCtrl = nullptr;
  IImageList* m_pResultImages = nullptr;
  HBITMAP m_hSmallStrip = nullptr;
  HBITMAP m_hLargeStrip = nullptr;
  // Kept so that the text handed out by GetDisplayInfo stays valid.
  std::wstring m_strDisplayText;
  std::wstring m_strMiddleStatus;
  int m_nClientCount = 0;
  bool m_bRecount = true;
};
