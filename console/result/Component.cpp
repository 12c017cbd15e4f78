// The IComponent side of the result pane: start, notifications, end, the
// view type and the display texts.
#include "console/result/Component.h"

#include "console/app/InterfaceHelpers.h"
#include "console/app/ModuleLock.h"
#include "console/app/SnapinPictures.h"
#include "console/controls/MessageBoxes.h"
#include "console/scope/ComponentData.h"
#include "console/scope/PaneCommands.h"
#include "console/tree/DataObjectExtract.h"
#include "console/tree/Node.h"
#include "console/tree/NodeTypes.h"

namespace {

// The child-item types whose lists allow several items to be selected.
bool AllowsMultipleSelection(std::int32_t childItemType) {
  // Any other child-item type opens a list in which only one item can be selected.
  switch (childItemType) {
    case NODETYPE_CLIENT:
    case NODETYPE_PACKAGE:
    case NODETYPE_UPDATE:
    case NODETYPE_SUBNET:
    case NODETYPE_VIEW:
    case NODETYPE_REPOSITORY:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The lock taken here is released by the destructor, so the library stays counted as in use while
// any component lives.
CComponent::CComponent(CComponentData* scope) : m_pComponentData(scope) { ModuleLock(); }

CComponent::~CComponent() { ModuleUnlock(); }

void* CComponent::find_interface(REFIID riid) {
  if (riid == IID_IUnknown || riid == IID_IComponent) return static_cast<IComponent*>(this);
  if (riid == IID_IExtendControlbar) return static_cast<IExtendControlbar*>(this);
  if (riid == IID_IExtendContextMenu) return static_cast<IExtendContextMenu*>(this);
  return nullptr;
}

HRESULT CComponent::Initialize(IConsole* console) {
  if (console == nullptr) return E_POINTER;
  // Each interface is taken in turn and the first failure returns at once; what was taken so far
  // stays in its member, and Destroy releases it.
  HRESULT hr = console->QueryInterface(IID_IConsole2, reinterpret_cast<void**>(&m_pConsole));
  if (FAILED(hr)) return hr;
  hr = m_pConsole->QueryConsoleVerb(&m_pConsoleVerb);
  if (FAILED(hr)) return hr;
  hr = m_pConsole->QueryInterface(IID_IResultData, reinterpret_cast<void**>(&m_pResultData));
  if (FAILED(hr)) return hr;
  hr = m_pConsole->QueryInterface(IID_IHeaderCtrl2, reinterpret_cast<void**>(&m_pHeaderCtrl));
  if (FAILED(hr)) return hr;
  // The header control must be in hand before it is handed to the console as the list's header.
  hr = m_pConsole->SetHeader(m_pHeaderCtrl);
  if (FAILED(hr)) return hr;
  hr = m_pConsole->QueryResultImageList(&m_pResultImages);
  if (FAILED(hr)) return hr;
  m_hSmallStrip = LoadSnapinBitmap(IDB_SCOPE_SMALL);
  m_hLargeStrip = LoadSnapinBitmap(IDB_SCOPE_LARGE);
  // A missing bitmap strip gives S_FALSE, not a failure code, since every interface was obtained.
  return m_hSmallStrip != nullptr && m_hLargeStrip != nullptr ? S_OK : S_FALSE;
}

HRESULT CComponent::Notify(IDataObject* dataObject, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) {
  switch (event) {
    case MMCN_ACTIVATE:
      // Activating a window makes its component the one the scope pane works through.
      if (m_pComponentData != nullptr) m_pComponentData->SetResultPane(this);
      return S_OK;
    case MMCN_ADD_IMAGES: {
      auto* images = reinterpret_cast<IImageList*>(arg);
      if (images == nullptr) return S_FALSE;
      return images->ImageListSetStrip(m_hSmallStrip, m_hLargeStrip, 0, kSnapinMaskColour);
    }
    case MMCN_SHOW:
      // An arg of 0 means the node is being hidden: the shown node is cleared only when it is that
      // node, so another node's showing is kept.
      if (arg == 0) {
        if (ExtractNodePointer(dataObject, false) == m_pShownNode) m_pShownNode = nullptr;
        return S_OK;
      }
      return ShowNode(ExtractNodePointer(dataObject, false));
    case MMCN_SELECT:
      return OnSelect(dataObject, arg);
    case MMCN_DBLCLICK:
      return OnDoubleClick(dataObject);
    case MMCN_REFRESH:
      return OnRefresh(dataObject);
    case MMCN_QUERY_PASTE:
      return OnQueryPaste(dataObject, reinterpret_cast<IDataObject*>(arg));
    case MMCN_PASTE:
      return OnPaste(dataObject, reinterpret_cast<IDataObject*>(arg), reinterpret_cast<IDataObject**>(param));
    case MMCN_DELETE:
      if (m_pComponentData == nullptr) return S_FALSE;
      return m_pComponentData->Commands().DeleteResultItems(*this, dataObject);
    default:
      return S_FALSE;
  }
}

HRESULT CComponent::Destroy(MMC_COOKIE) {
  // The header is detached from the console before the interfaces are released.
  if (m_pConsole != nullptr) m_pConsole->SetHeader(nullptr);
  // The scope pane's result pane is cleared only while it still names this component, so another
  // window's component stays in place.
  if (m_pComponentData != nullptr && m_pComponentData->ResultPane() == this) m_pComponentData->SetResultPane(nullptr);
  m_pComponentData = nullptr;
  m_pSelectedNode = nullptr;
  m_pShownNode = nullptr;
  SafeReleaseInterface(&m_pResultImages);
  SafeReleaseInterface(&m_pHeaderCtrl);
  SafeReleaseInterface(&m_pResultData);
  SafeReleaseInterface(&m_pConsoleVerb);
  SafeReleaseInterface(&m_pToolbar);
  SafeReleaseInterface(&m_pControlbar);
  SafeReleaseInterface(&m_pConsole);
  DeleteObject(m_hToolbarStrip);
  // Each bitmap handle is reset after it is deleted, so no later call reaches a deleted bitmap.
  m_hToolbarStrip = nullptr;
  DeleteObject(m_hSmallStrip);
  DeleteObject(m_hLargeStrip);
  m_hSmallStrip = m_hLargeStrip = nullptr;
  return S_OK;
}

HRESULT CComponent::GetResultViewType(MMC_COOKIE cookie, LPOLESTR* viewType, long* options) {
  if (viewType == nullptr || options == nullptr) return E_POINTER;
  *viewType = nullptr;
  *options = MMC_VIEW_OPTIONS_NONE;
  // A zero or special cookie gets the default list view with no options.
  if (cookie == 0 || IsSpecialCookie(cookie)) return S_FALSE;
  CNode* node = reinterpret_cast<CNode*>(cookie);
  // A web view needs both the node's flag and an address; the address is copied into task memory,
  // which the console frees.
  if (node->TakeWebViewFlag() && !node->m_webAddress.empty()) {
    *options = MMC_VIEW_OPTIONS_NOLISTVIEWS;
    return CopyStringToCoTaskMem(node->m_webAddress, viewType);
  }
  // S_FALSE keeps the standard list view, with multiple selection only for the types
  // AllowsMultipleSelection names.
  if (AllowsMultipleSelection(node->m_nChildItemType)) *options = MMC_VIEW_OPTIONS_MULTISELECT;
  return S_FALSE;
}

HRESULT CComponent::GetDisplayInfo(RESULTDATAITEM* item) {
  if (item == nullptr) return E_POINTER;
  CNode* node = reinterpret_cast<CNode*>(item->lParam);
  if (node == nullptr) return S_FALSE;
  if (item->mask & RDI_IMAGE) item->nImage = node->m_nImage;
  if ((item->mask & RDI_STR) == 0) return S_OK;
  if (!item->bScopeItem) {
    // A result item's text points into the node's own column string, which must outlive the call.
    item->str = const_cast<wchar_t*>(node->GetColumnText(item->nCol).c_str());
    return S_OK;
  }
  switch (item->nCol) {
    case 0:
      // A scope item's text is copied into m_strDisplayText, so the pointer handed out stays valid
      // after the call returns.
      m_strDisplayText = node->m_szName;
      break;
    case 1:
      m_strDisplayText = node->m_szDescription;
      break;
    case 2:
      // Column 2 has text only for a category node with its record; any other node leaves the
      // item's string unset.
      if (node->m_nNodeType != NODETYPE_CATEGORY || !node->m_pCategoryInfo) return S_OK;
      m_strDisplayText = node->m_pCategoryInfo->ACTIVE ? L"Active" : L"Inactive";
      break;
    default:
      return S_OK;
  }
  item->str = m_strDisplayText.data();
  return S_OK;
}

HRESULT CComponent::CompareObjects(IDataObject* first, IDataObject* second) {
  return m_pComponentData != nullptr ? m_pComponentData->CompareObjects(first, second) : E_NOTIMPL;
}

void CComponent::ShowNullPointer() const { quillane::MsgBoxText(kNullPointerText, nullptr, quillane::kBoxError); }

void CComponent::ShowWarning(const std::wstring& text) const {
  quillane::MsgBoxCString(text, nullptr, quillane::kBoxWarning);
}

void CComponent::ShowLastError() const {
  IDatabaseComponent* database = m_pComponentData != nullptr ? m_pComponentData->Database() : nullptr;
  // Without a database component the warning is shown with empty text.
  ShowWarning(database != nullptr ? *database->GetLastErrorText() : std::wstring());
}
