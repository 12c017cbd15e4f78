// The IComponentData side of the scope pane: start, component, notifications,
// end, data objects and display texts.
#include "console/scope/ComponentData.h"

#include <cstdlib>
#include <new>

#include "console/app/InterfaceHelpers.h"
#include "console/app/ModuleLock.h"
#include "console/app/QuillaneApp.h"
#include "console/app/SnapinPictures.h"
#include "console/controls/MessageBoxes.h"
#include "console/controls/VendorList.h"
#include "console/result/Component.h"
#include "console/scope/PaneCommands.h"
#include "console/scope/open/ConsoleUser.h"
#include "console/tree/DataObject.h"
#include "console/tree/NodeTypes.h"
#include "console/util/files/FileVersionText.h"
#include "platform/text/format.h"

namespace {

constexpr const wchar_t* kNoVersionText = L"Tolmira could not obtain version information from Windows.";
// %d takes the error code ReadConsoleUserName gave.
constexpr const wchar_t* kNoUserText = L"Could not determine User and Domain name: %d";

}  // namespace

// The constructor is the commands floor's (commands/ConsoleCommands.cpp).

CComponentData::~CComponentData() {
  // Client sheets are closed, passing no database node, while the tree they were opened on still
  // exists; only then do the nodes go.
  m_pCommands->CloseClientSheets(*this, nullptr);
  m_root.DeleteChildren();
  // The shared database object is released only when Initialize got as far as attaching it.
  if (m_bInitialized) GetQuillaneApp().ReleaseDatabaseObject();
  quillane::FreeVendorList();
  // Gives back the library lock the constructor took.
  ModuleUnlock();
}

void* CComponentData::find_interface(REFIID riid) {
  // IUnknown resolves to the IComponentData base, and IPersist to the IPersistStream base.
  if (riid == IID_IUnknown || riid == IID_IComponentData) return static_cast<IComponentData*>(this);
  if (riid == IID_IExtendContextMenu) return static_cast<IExtendContextMenu*>(this);
  if (riid == IID_IPersist || riid == IID_IPersistStream) return static_cast<IPersistStream*>(this);
  if (riid == IID_ISnapinHelp) return static_cast<ISnapinHelp*>(this);
  return nullptr;
}

IDatabaseComponent* CComponentData::Database() const {
  return m_pApp != nullptr ? m_pApp->m_pDatabase : nullptr;
}

HRESULT CComponentData::Initialize(IUnknown* console) {
  if (console == nullptr) return E_POINTER;
  m_pApp = &GetQuillaneApp();

  console->QueryInterface(IID_IConsole2, reinterpret_cast<void**>(&m_pConsole));
  console->QueryInterface(IID_IConsoleNameSpace2, reinterpret_cast<void**>(&m_pConsoleNameSpace));
  console->QueryInterface(IID_IDisplayHelp, reinterpret_cast<void**>(&m_pDisplayHelp));
  // Only the console and the namespace are required; help display is optional, which Destroy
  // allows for.
  if (m_pConsole == nullptr || m_pConsoleNameSpace == nullptr) return E_NOINTERFACE;
  m_pConsole->QueryScopeImageList(&m_pImageList);
  if (m_pImageList == nullptr) return E_UNEXPECTED;

  m_hSmallStrip = LoadSnapinBitmap(IDB_SCOPE_SMALL);
  m_hLargeStrip = LoadSnapinBitmap(IDB_SCOPE_LARGE);
  // A failed strip does not stop the start: its result is kept and returned at the end if nothing
  // else returns first.
  const HRESULT strips = m_pImageList->ImageListSetStrip(m_hSmallStrip, m_hLargeStrip, 0, kSnapinMaskColour);

  if (!quillane::GetFileVersionText(m_strVersion)) {
    quillane::MsgBoxText(kNoVersionText, nullptr, quillane::kBoxWarning);
    // Without version text the console starts with no database object, and m_bInitialized stays
    // false so the destructor releases nothing.
    return S_OK;
  }
  // A refusal has been shown; the console cannot work without the object.
  if (FAILED(m_pApp->AttachDatabaseObject())) std::exit(0);
  // The reference taken is given back at the end, and only then.
  m_bInitialized = true;

  const ConsoleUserResult user = ReadConsoleUserName();
  m_strUserName = user.name;
  if (user.error != 0) {
    quillane::MsgBoxText(tolmira::text::format(kNoUserText, user.error), nullptr, quillane::kBoxWarning);
    // A failed lookup leaves the user name as a lone backslash after the warning.
    m_strUserName = L"\\";
  }
  m_pConsole->GetMainWindow(&m_hMainWindow);
  return strips;
}

HRESULT CComponentData::CreateComponent(IComponent** component) {
  if (component == nullptr) return E_POINTER;
  *component = nullptr;
  auto* created = new (std::nothrow) CComponent(this);
  if (created == nullptr) return E_UNEXPECTED;
  // m_pComponent keeps no reference: it names the newest component, which SetResultPane may switch
  // later.
  m_pComponent = created;
  const HRESULT hr = created->QueryInterface(IID_IComponent, reinterpret_cast<void**>(component));
  created->Release();
  return hr;
}

HRESULT CComponentData::Notify(IDataObject* dataObject, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) {
  switch (event) {
    case MMCN_DELETE:
      m_pCommands->DeleteScopeItem(*this, dataObject);
      break;
    case MMCN_EXPAND:
      // A non-zero arg means expanding, not collapsing; param is the item's scope handle.
      OnExpand(dataObject, arg != 0, static_cast<HSCOPEITEM>(param));
      break;
    case MMCN_RENAME:
      // MMC takes the answer as the verdict on the new name.
      return OnRename(dataObject, reinterpret_cast<const wchar_t*>(param));
    default:
      break;
  }
  return S_OK;
}

HRESULT CComponentData::Destroy() {
  SafeReleaseInterface(&m_pImageList);
  SafeReleaseInterface(&m_pConsole);
  SafeReleaseInterface(&m_pConsoleNameSpace);
  if (m_pDisplayHelp != nullptr) SafeReleaseInterface(&m_pDisplayHelp);
  DeleteObject(m_hSmallStrip);
  DeleteObject(m_hLargeStrip);
  m_hSmallStrip = m_hLargeStrip = nullptr;
  // Clearing m_pComponent makes UpdateResultPane do nothing after Destroy.
  m_pComponent = nullptr;
  return S_OK;
}

HRESULT CComponentData::QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES type, IDataObject** dataObject) {
  if (dataObject == nullptr) return E_POINTER;
  *dataObject = nullptr;
  auto* object = new (std::nothrow) CDataObject();
  if (object == nullptr) return E_OUTOFMEMORY;
  CNode* node = reinterpret_cast<CNode*>(cookie);
  // Cookie 0 names no node and gets the root type.
  object->SetCookie(cookie, type, node != nullptr ? node->m_nNodeType : NODETYPE_ROOT);
  // Handing out a data object is what makes a node current, so any query, even one for cookie 0,
  // moves m_pCurrentNode, to null in that case.
  m_pCurrentNode = node;
  *dataObject = object;
  return S_OK;
}

HRESULT CComponentData::GetDisplayInfo(SCOPEDATAITEM* item) {
  // Only the name is supplied; a request without SDI_STR or without a node gets S_FALSE.
  if (item == nullptr || (item->mask & SDI_STR) == 0) return S_FALSE;
  CNode* node = reinterpret_cast<CNode*>(item->lParam);
  if (node == nullptr) return S_FALSE;
  item->displayname = node->m_szName;
  return S_OK;
}

HRESULT CComponentData::CompareObjects(IDataObject*, IDataObject*) { return E_NOTIMPL; }

void CComponentData::ShowNullPointer() const { quillane::MsgBoxText(kNullPointerText, nullptr, quillane::kBoxError); }

void CComponentData::ShowLastError() const {
  IDatabaseComponent* database = Database();
  // Without a database object the warning shows empty text.
  quillane::MsgBoxCString(database != nullptr ? *database->GetLastErrorText() : std::wstring(), nullptr,
                          quillane::kBoxWarning);
}

void CComponentData::UpdateResultPane(CNode* node) {
  // No node means the current node; without a component or any node nothing happens.
  if (node == nullptr) node = m_pCurrentNode;
  if (m_pComponent != nullptr && node != nullptr) m_pComponent->UpdateList(node);
}
