/*
 * Serves a node, or a multiple selection, to MMC through IDataObject. GetDataHere writes a
 * fixed-size value or a string into a block the caller supplies, through a stream over that block.
 * GetData makes a new shared block and hands it over in the medium. The constructor registers each
 * format id once, and both methods compare the request's cfFormat against them. The cookie from
 * SetCookie decides the display name, node type and node pointer payloads. The flags from
 * SetOwnership decide whether AddNode and AddNodeType store anything and whether the destructor
 * releases the item data objects.
 */
#include "console/tree/DataObject.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "console/app/ModuleLock.h"
#include "console/app/SnapinIds.h"
#include "console/tree/Node.h"
#include "console/tree/NodeInfo.h"
#include "platform/mmc/com_ref.h"
#include "platform/text/text.h"

namespace {

using tolmira::mmc::ComRef;

// WriteValue writes exactly sizeof of its value, so a node-type payload is exactly this many
// bytes.
static_assert(sizeof(GUID) == 16, "node-type payloads are 16-byte GUIDs");

// Writes `count` bytes at the start of the caller's block through a stream
// over it; the block stays the caller's.
HRESULT WriteToBlock(HGLOBAL block, const void* bytes, ULONG count) {
  // FALSE means releasing the stream leaves the block alone, so the caller still owns it. The
  // write starts at the stream's beginning, which is the start of the block.
  ComRef<IStream> stream;
  const HRESULT hr = CreateStreamOnHGlobal(block, FALSE, stream.put());
  if (FAILED(hr)) return hr;
  // Passing null for the written count means the result reports a short write only through its
  // HRESULT.
  return stream->Write(bytes, count, nullptr);
}

template <typename Value>
HRESULT WriteValue(HGLOBAL block, const Value& value) {
  // Copying the raw bytes is the whole payload, so only trivially copyable values qualify: GUIDs,
  // the cookie and this object's own address.
  static_assert(std::is_trivially_copyable_v<Value>);
  return WriteToBlock(block, &value, sizeof value);
}

// A new block of a 32-bit count followed by the entries; null without
// memory.
template <typename Entry>
HGLOBAL NewCountedBlock(const std::vector<Entry>& entries) {
  // The count is cut to 32 bits. The block is 4 bytes plus the entries; for example, three GUIDs
  // give 4 + 3 × 16 = 52 bytes.
  const auto count = static_cast<std::uint32_t>(entries.size());
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, sizeof count + sizeof(Entry) * entries.size());
  if (block == nullptr) return nullptr;
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  std::memcpy(bytes, &count, sizeof count);
  // With no entries only the count is copied, which leaves a 4-byte block holding 0, and the data
  // pointer of the empty vector is never used.
  if (!entries.empty()) std::memcpy(bytes + sizeof count, entries.data(), sizeof(Entry) * entries.size());
  GlobalUnlock(block);
  return block;
}

// Every new block from GetData reaches the receiver through this function. A null release object
// leaves freeing the block to the receiver.
void HandOver(STGMEDIUM* medium, HGLOBAL block) {
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = block;
  medium->pstm = nullptr;
  medium->pUnkForRelease = nullptr;
}

}  // namespace

// RegisterClipboardFormat returns the same id for the same name within the session, so these ids
// match the ones the readers in DataObjectExtract.cpp register for the same names.
CDataObject::CDataObject()
    : m_cfDisplayName(RegisterClipboardFormat(CCF_DISPLAY_NAME)),
      m_cfNodeType(RegisterClipboardFormat(CCF_NODETYPE)),
      m_cfSnapinClassId(RegisterClipboardFormat(CCF_SNAPIN_CLASSID)),
      m_cfObjectTypesInMultiSelect(RegisterClipboardFormat(CCF_OBJECT_TYPES_IN_MULTI_SELECT)),
      m_cfMultiSelectSnapins(RegisterClipboardFormat(CCF_MULTI_SELECT_SNAPINS)),
      m_cfDataObjectContainer(RegisterClipboardFormat(CF_DATAOBJECT_CONTAINER)),
      m_cfNodePointer(RegisterClipboardFormat(CCF_NODE_POINTER)),
      m_cfNodeProperties(RegisterClipboardFormat(CCF_NODE_PROPERTIES)) {
  // Paired with ModuleUnlock in the destructor, so the lock count covers the object's whole life.
  ModuleLock();
}

// Item data objects are released only when ownership was granted, even though AddItemDataObject
// stores them either way. m_nodes holds raw pointers, and destroying the vector does not delete
// them.
CDataObject::~CDataObject() {
  if (m_bOwnItemDataObjects) {
    for (IDataObject* item : m_itemDataObjects) {
      if (item != nullptr) item->Release();
    }
  }
  // The reference taken over by HoldInterface is released last.
  if (m_pHeld != nullptr) m_pHeld->Release();
  ModuleUnlock();
}

void* CDataObject::find_interface(REFIID riid) {
  // Both IIDs give the same IDataObject pointer; any other IID gives null.
  return riid == IID_IUnknown || riid == IID_IDataObject ? static_cast<IDataObject*>(this) : nullptr;
}

HRESULT CDataObject::GetDataHere(FORMATETC* format, STGMEDIUM* medium) {
  if (format == nullptr || medium == nullptr) return E_POINTER;
  // Without a block the stream would make one that nobody frees.
  if (medium->hGlobal == nullptr) return E_INVALIDARG;
  const UINT cf = format->cfFormat;
  // Cookie 0 gives the product name. A special cookie has no node and a nonzero cookie, so it gets
  // DV_E_FORMATETC.
  if (cf == m_cfDisplayName) {
    const CNode* node = GetCookieNode();
    if (node == nullptr && m_cookie != 0) return DV_E_FORMATETC;
    const std::u16string name = tolmira::text::to_utf16(node != nullptr ? std::wstring_view(node->m_szName)
                                                                         : std::wstring_view(kProductName));
    // The size includes the terminator; for example, "Subnets" is (7 + 1) × 2 = 16 bytes.
    return WriteToBlock(medium->hGlobal, name.c_str(), static_cast<ULONG>((name.size() + 1) * sizeof(char16_t)));
  }
  // Only two GUIDs exist here: node type 0 gives the static one, and every other type gives the
  // scope-pane one.
  if (cf == m_cfNodeType) return WriteValue(medium->hGlobal, m_nNodeType == 0 ? cNodeTypeStatic : cNodeTypeScopePane);
  if (cf == m_cfSnapinClassId) return WriteValue(medium->hGlobal, CLSID_ComponentData);
  // The address of this object, which ExtractDataObjectContainer reads back as a pointer-sized
  // value.
  if (cf == m_cfDataObjectContainer) return WriteValue(medium->hGlobal, this);
  // The raw cookie, which ExtractNodePointer reads back; it is 0 for the static node.
  if (cf == m_cfNodePointer) return WriteValue(medium->hGlobal, m_cookie);
  // Any format GetData serves lands here too, because the two methods answer disjoint sets.
  return DV_E_FORMATETC;
}

HRESULT CDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (format == nullptr || medium == nullptr) return E_POINTER;
  const UINT cf = format->cfFormat;
  if (cf == m_cfObjectTypesInMultiSelect) {
    // Holds only the GUIDs that AddNodeType accepted, so without node-type ownership the count is
    // 0.
    HGLOBAL block = NewCountedBlock(m_nodeTypes);
    if (block == nullptr) return STG_E_MEDIUMFULL;
    HandOver(medium, block);
    return S_OK;
  }
  if (cf == m_cfMultiSelectSnapins) {
    // Served only for a special cookie. The entries are raw IDataObject pointers, and no reference
    // is added for the receiver.
    if (!IsSpecialCookie(m_cookie)) return E_FAIL;
    HGLOBAL block = NewCountedBlock(m_itemDataObjects);
    if (block == nullptr) return STG_E_MEDIUMFULL;
    HandOver(medium, block);
    return S_OK;
  }
  // Copies the node's header through GetNodeInfo into a block the size of NODEINFO. Cookie 0 and
  // special cookies end with E_INVALIDARG.
  if (cf == m_cfNodeProperties) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, sizeof(NODEINFO));
    if (block == nullptr) return E_OUTOFMEMORY;
    HandOver(medium, block);
    const CNode* node = GetCookieNode();
    if (node == nullptr) return E_INVALIDARG;
    // Zeroed first, because the header's rule is that the whole record is zeroed before filling.
    NODEINFO info{};
    node->GetNodeInfo(info);
    std::memcpy(GlobalLock(block), &info, sizeof info);
    GlobalUnlock(block);
    return S_OK;
  }
  return DV_E_FORMATETC;
}

// With no query or enumeration, callers must ask for a format directly and learn from the result
// whether it is served.
HRESULT CDataObject::QueryGetData(FORMATETC*) { return E_NOTIMPL; }
HRESULT CDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) { return E_NOTIMPL; }
HRESULT CDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }
HRESULT CDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC**) { return E_NOTIMPL; }
HRESULT CDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return E_NOTIMPL; }
HRESULT CDataObject::DUnadvise(DWORD) { return E_NOTIMPL; }
HRESULT CDataObject::EnumDAdvise(IEnumSTATDATA**) { return E_NOTIMPL; }

// Nothing is checked. GetCookieNode later reads any cookie other than 0 or a special value as a
// CNode address, so the caller must pass a live node.
void CDataObject::SetCookie(MMC_COOKIE cookie, DATA_OBJECT_TYPES type, std::int32_t nodeType) {
  m_cookie = cookie;
  m_type = type;
  m_nNodeType = nodeType;
}

CNode* CDataObject::GetCookieNode() const {
  // Cookie 0 is the static node and has no CNode. A special cookie stands for a selection, not an
  // address.
  if (m_cookie == 0 || IsSpecialCookie(m_cookie)) return nullptr;
  return reinterpret_cast<CNode*>(m_cookie);
}

void CDataObject::SetOwnership(bool nodes, bool nodeTypes, bool itemDataObjects) {
  m_bOwnNodes = nodes;
  m_bOwnNodeTypes = nodeTypes;
  m_bOwnItemDataObjects = itemDataObjects;
}

// Without node ownership the node is dropped, so SetOwnership must run before the Add calls.
void CDataObject::AddNode(CNode* node) {
  if (m_bOwnNodes) m_nodes.push_back(node);
}

void CDataObject::AddNodeType(const GUID& nodeType) {
  if (!m_bOwnNodeTypes) return;
  // Searches from the back for an equal GUID. Adding A, B, A keeps [A, B].
  if (std::find(m_nodeTypes.rbegin(), m_nodeTypes.rend(), nodeType) != m_nodeTypes.rend()) return;
  m_nodeTypes.push_back(nodeType);
}

// Appends whatever the ownership; only the destructor looks at the flag.
void CDataObject::AddItemDataObject(IDataObject* dataObject) { m_itemDataObjects.push_back(dataObject); }

CNode* CDataObject::GetNode(int index) const {
  // A negative index or one at or past the count gives null.
  if (index < 0 || index >= GetNodeCount()) return nullptr;
  return m_nodes[static_cast<std::size_t>(index)];
}

// No reference is added: the caller's reference becomes this object's. Null just releases the one
// already held.
void CDataObject::HoldInterface(IUnknown* owned) {
  if (m_pHeld != nullptr) m_pHeld->Release();
  m_pHeld = owned;
}
