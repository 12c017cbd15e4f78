// Services the command handlers and the result pane share: queueing the
// rebuild of the boot images, the help topics, the warning box, the MASTER
// repository lookup and the list of open client sheets.
#include <list>

#include "console/app/InterfaceHelpers.h"
#include "console/controls/MessageBoxes.h"
#include "console/scope/ComponentData.h"
#include "console/tree/Node.h"
#include "console/tree/NodeTypes.h"
#include "console/util/system/RegistrySettings.h"
#include "platform/com/task_memory.h"
#include "platform/text/text.h"

namespace {

// The topic buffer of the console's help call, terminator included.
constexpr std::size_t kHelpTopicChars = 260;

// The help folder's path, or an empty text when it is not set.
std::wstring HelpFilePath() {
  std::wstring path;
  quillane::RegQueryString(tolmira::registry::Root::local_machine, quillane::kProductKey, quillane::kHelpFilePath,
                           path);
  return path;
}

}  // namespace

int CComponentData::QueueBootFloppyRebuild(DbConnection* handle) {
  if (handle == nullptr && m_pCurrentNode != nullptr) handle = m_pCurrentNode->m_pDatabaseHandle;
  IDatabaseComponent* database = Database();
  if (handle == nullptr || database == nullptr) {
    ShowNullPointer();
    return 1;
  }
  COMMANDINFO command;
  command.ACTION = L"RebuildBootFloppy";
  if (!database->AddCommand(handle, &command)) {
    ShowLastError();
    return 1;
  }
  return 0;
}

void CComponentData::ShowHelpTopic(const wchar_t* topic) {
  std::wstring text = HelpFilePath() + L"::/" + topic;
  if (text.size() >= kHelpTopicChars) text.resize(kHelpTopicChars - 1);
  LPOLESTR memory = nullptr;
  if (FAILED(CopyStringToCoTaskMem(text, &memory))) return;
  IDisplayHelp* help = nullptr;
  if (m_pConsole == nullptr ||
      FAILED(m_pConsole->QueryInterface(IID_IDisplayHelp, reinterpret_cast<void**>(&help)))) {
    CoTaskMemFree(memory);
    return;
  }
  help->ShowTopic(memory);
  help->Release();
}

HRESULT CComponentData::GetHelpTopic(LPOLESTR* helpFile) {
  if (helpFile == nullptr) return E_POINTER;
  *helpFile = nullptr;
  const std::wstring path = HelpFilePath();
  if (path.empty()) return S_FALSE;
  return FAILED(CopyStringToCoTaskMem(path, helpFile)) ? E_OUTOFMEMORY : S_OK;
}

void CComponentData::ShowWarning(const std::wstring& text) const {
  quillane::MsgBoxText(text, nullptr, quillane::kBoxWarning);
}

std::wstring CComponentData::GetMasterRepositoryPath(const CNode* node) {
  IDatabaseComponent* database = Database();
  if (node == nullptr || node->m_pDatabaseHandle == nullptr || database == nullptr) return {};
  std::list<SWREPINFO>* repositories = nullptr;
  if (!database->GetSWRepList(node->m_pDatabaseHandle, &repositories) || repositories == nullptr) {
    ShowLastError();
    return {};
  }
  for (const SWREPINFO& repository : *repositories) {
    if (tolmira::text::iequals(repository.SWREPNAME, L"MASTER")) return repository.SWREPPATH;
  }
  return {};
}

void CComponentData::RemoveClientSheet(quillane::CSheetClientProperties* sheet) { m_clientSheets.remove(sheet); }
