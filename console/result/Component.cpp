#include "console/result/Component.h"

#include <new>

#include "console/module/InterfaceHelpers.h"
#include "console/module/ModuleLock.h"
#include "console/scope/ComponentData.h"
#include "console/tree/DataObject.h"
#include "console/tree/Node.h"

CComponent::CComponent(CComponentData* scope) : m_pComponentData(scope) { ModuleLock(); }

CComponent::~CComponent() { ModuleUnlock(); }

void* CComponent::find_interface(REFIID riid) {
  if (riid == IID_IUnknown || riid == IID_IComponent) return static_cast<IComponent*>(this);
  return nullptr;
}

HRESULT CComponent::Initialize(IConsole* console) {
  if (console == nullptr) return E_POINTER;
  console->QueryInterface(IID_IConsole2, reinterpret_cast<void**>(&m_pConsole));
  console->QueryInterface(IID_IResultData, reinterpret_cast<void**>(&m_pResultData));
  console->QueryInterface(IID_IHeaderCtrl, reinterpret_cast<void**>(&m_pHeaderCtrl));
  if (m_pConsole == nullptr || m_pResultData == nullptr || m_pHeaderCtrl == nullptr) return E_NOINTERFACE;
  return m_pConsole->SetHeader(m_pHeaderCtrl);
}

HRESULT CComponent::Notify(IDataObject*, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM) {
  if (event == MMCN_ACTIVATE && arg != 0 && m_pComponentData != nullptr) m_pComponentData->SetResultPane(this);
  return S_OK;
}

HRESULT CComponent::Destroy(MMC_COOKIE) {
  if (m_pComponentData != nullptr && m_pComponentData->ResultPane() == this) m_pComponentData->SetResultPane(nullptr);
  m_pComponentData = nullptr;
  SafeReleaseInterface(&m_pHeaderCtrl);
  SafeReleaseInterface(&m_pResultData);
  SafeReleaseInterface(&m_pConsole);
  return S_OK;
}

HRESULT CComponent::QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES type, IDataObject** dataObject) {
  if (m_pComponentData != nullptr) return m_pComponentData->QueryDataObject(cookie, type, dataObject);
  if (dataObject == nullptr) return E_POINTER;
  auto* object = new (std::nothrow) CDataObject();
  if (object == nullptr) return E_OUTOFMEMORY;
  const CNode* node = IsSpecialCookie(cookie) ? nullptr : reinterpret_cast<const CNode*>(cookie);
  object->SetCookie(cookie, type, node != nullptr ? node->m_nNodeType : 0);
  *dataObject = object;
  return S_OK;
}

HRESULT CComponent::GetResultViewType(MMC_COOKIE, LPOLESTR* viewType, long* options) {
  if (viewType != nullptr) *viewType = nullptr;
  if (options != nullptr) *options = MMC_VIEW_OPTIONS_NONE;
  return S_FALSE;
}

HRESULT CComponent::GetDisplayInfo(RESULTDATAITEM* item) {
  if (item == nullptr || (item->mask & RDI_STR) == 0) return S_FALSE;
  CNode* node = reinterpret_cast<CNode*>(item->lParam);
  if (node == nullptr) return S_FALSE;
  if (item->bScopeItem) {
    item->str = node->m_szName;
  } else {
    item->str = const_cast<wchar_t*>(node->GetColumnText(item->nCol).c_str());
  }
  return S_OK;
}

HRESULT CComponent::CompareObjects(IDataObject*, IDataObject*) { return E_NOTIMPL; }
