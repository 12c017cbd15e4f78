#pragma once
// CDataObject: the data object through which the console hands a node, or a
// multiple selection of result items, to MMC. Besides MMC's standard
// clipboard formats it answers three formats of the console's own, from which
// every handler that receives a data object finds its node again.
//
// Pointer payloads ("CF_DATAOBJECT_CONTAINER", "CCF_NODE_POINTER" and the
// entries of "CCF_MULTI_SELECT_SNAPINS") are pointer-sized and valid only
// inside the console's process. Data objects live on the console's
// user-interface thread only.
#include <cstdint>
#include <vector>

#include "platform/com/guid.h"
#include "platform/mmc/com_object.h"
#include "platform/mmc/data_object.h"
#include "platform/mmc/mmc_types.h"

class CNode;

// The console's own clipboard formats (plain constexpr: no unique symbols in
// the snap-in library).
constexpr const wchar_t* CF_DATAOBJECT_CONTAINER = L"CF_DATAOBJECT_CONTAINER";
constexpr const wchar_t* CCF_NODE_POINTER = L"CCF_NODE_POINTER";
constexpr const wchar_t* CCF_NODE_PROPERTIES = L"CCF_NODE_PROPERTIES";

class CDataObject final : public tolmira::mmc::ComObject<IDataObject> {
 public:
  // Cookie -1, type CCT_UNINITIALIZED, node type 0, no ownership; registers
  // the clipboard formats. Made with `new` (one reference). Holds the
  // library's lock count while it lives.
  CDataObject();

  // Payloads written into the caller's global block: "CCF_DISPLAY_NAME",
  // "CCF_NODETYPE", "CCF_SNAPIN_CLASSID", "CF_DATAOBJECT_CONTAINER",
  // "CCF_NODE_POINTER". E_POINTER for a null argument, E_INVALIDARG for a
  // medium without a block.
  HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  // Payloads in a new block that the caller frees:
  // "CCF_OBJECT_TYPES_IN_MULTI_SELECT", "CCF_MULTI_SELECT_SNAPINS",
  // "CCF_NODE_PROPERTIES". E_POINTER for a null argument.
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT QueryGetData(FORMATETC* format) override;
  HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) override;
  HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
  HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
  HRESULT DUnadvise(DWORD connection) override;
  HRESULT EnumDAdvise(IEnumSTATDATA** advises) override;

  // The node (its address), 0 for the static node or a special cookie for a
  // multiple selection; MMC's type of the object; the node's type (0 for
  // the static node).
  void SetCookie(MMC_COOKIE cookie, DATA_OBJECT_TYPES type, std::int32_t nodeType);
  MMC_COOKIE GetCookie() const { return m_cookie; }
  DATA_OBJECT_TYPES GetType() const { return m_type; }
  std::int32_t GetNodeType() const { return m_nNodeType; }
  // The node the cookie stands for; null for the static node and a special
  // cookie.
  CNode* GetCookieNode() const;

  // Which arrays this object keeps and empties when it goes. With
  // `itemDataObjects` it holds a reference to each item data object and
  // releases it then; without, the caller keeps them alive.
  void SetOwnership(bool nodes, bool nodeTypes, bool itemDataObjects);
  // Appends when the nodes are owned.
  void AddNode(CNode* node);
  // Appends when the node types are owned and `nodeType` is not held yet.
  void AddNodeType(const GUID& nodeType);
  // Appends, taking over the caller's reference when the item data objects
  // are owned.
  void AddItemDataObject(IDataObject* dataObject);
  // The node at `index`; null outside the array.
  CNode* GetNode(int index) const;
  int GetNodeCount() const { return static_cast<int>(m_nodes.size()); }
  // Takes over a reference released when this object goes (a held one is
  // released at once).
  void HoldInterface(IUnknown* owned);

 private:
  ~CDataObject() override;
  void* find_interface(REFIID riid) override;

  MMC_COOKIE m_cookie = -1;
  DATA_OBJECT_TYPES m_type = CCT_UNINITIALIZED;
  std::int32_t m_nNodeType = 0;
  bool m_bOwnNodes = false;
  bool m_bOwnNodeTypes = false;
  bool m_bOwnItemDataObjects = false;
  std::vector<CNode*> m_nodes;
  std::vector<GUID> m_nodeTypes;
  std::vector<IDataObject*> m_itemDataObjects;
  IUnknown* m_pHeld = nullptr;

  UINT m_cfDisplayName;
  UINT m_cfNodeType;
  UINT m_cfSnapinClassId;
  UINT m_cfObjectTypesInMultiSelect;
  UINT m_cfMultiSelectSnapins;
  UINT m_cfDataObjectContainer;
  UINT m_cfNodePointer;
  UINT m_cfNodeProperties;
};
