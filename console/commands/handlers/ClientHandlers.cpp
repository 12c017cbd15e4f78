// The client handlers of the scope pane: adding a client by hand, and the
// client property sheets that stay open beside the console.
#include <algorithm>
#include <vector>

#include "console/dialogs/clients/DlgNewClient.h"
#include "console/dialogs/sheet/SheetClientProperties.h"
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/format.h"
#include "platform/ui/message_box.h"

namespace {

constexpr const wchar_t* kNoAddClientRightText =
    L"You do not have permission to manually add clients.  Please contact your administrator to obtain permission.";
constexpr const wchar_t* kSheetCaption = L"%s Properties";

}  // namespace

// Works only below a database that has a Client Manager node, needs a live handle and the
// MANADDCLIENT right, and refreshes the result pane only after OK.
void CComponentData::OnNewClient() {
  const CNode* database = m_pCurrentNode != nullptr ? m_pCurrentNode->m_pDatabaseNode : nullptr;
  const CNode* manager = database != nullptr ? database->FindNode(NODETYPE_CLIENT_MANAGER, 0) : nullptr;
  if (manager == nullptr) return;
  DbConnection* handle = RequireHandle(manager);
  if (handle == nullptr || !HasRight(manager, &CPermissions::MANADDCLIENT, kNoAddClientRightText)) return;
  quillane::CDlgNewClient dialog(handle, this);
  // The dialog has rebuilt the Client Manager, which is now the current node.
  if (dialog.DoModal() == tolmira::ui::IDOK) UpdateResultPane(nullptr);
}

// Keeps at most one modeless sheet per node: a sheet already open for the node is raised and
// activated instead of creating a second one.
void CComponentData::ShowClientProperties(CNode* node) {
  if (node == nullptr) return ShowNullPointer();
  const auto open = std::find_if(m_clientSheets.begin(), m_clientSheets.end(),
                                 [node](const quillane::CSheetClientProperties* sheet) { return sheet->BelongsTo(node); });
  if (open != m_clientSheets.end()) {
    (*open)->raise();
    (*open)->activateWindow();
    return;
  }
  // A missing client info counts as an empty OS code, so both pages are shown; "ZQ" clients get
  // neither the packages nor the diagnostics page, and "CE" clients get no diagnostics page.
  const std::wstring os = node->m_pClientInfo != nullptr ? node->m_pClientInfo->OS : L"";
  const bool packages = os != L"ZQ";
  const bool diagnostics = os != L"CE" && os != L"ZQ";
  auto* sheet = new quillane::CSheetClientProperties(tolmira::text::format(kSheetCaption, node->m_szName), packages,
                                                     diagnostics);
  sheet->SetScope(this);
  sheet->SetNode(node);
  // A sheet that fails to create was never added to m_clientSheets; its scope is cleared before it
  // is deleted.
  if (!sheet->Create()) {
    sheet->SetScope(nullptr);
    delete sheet;
    return;
  }
  sheet->show();
  m_clientSheets.push_back(sheet);
}

// A null databaseNode closes every open sheet; otherwise only the sheets of that database close.
// The pointers are gathered first so the deletions do not disturb the walk over m_clientSheets.
void CComponentData::CloseClientSheets(const CNode* databaseNode) {
  std::vector<quillane::CSheetClientProperties*> closing;
  for (quillane::CSheetClientProperties* sheet : m_clientSheets) {
    if (databaseNode == nullptr || sheet->DatabaseNode() == databaseNode) closing.push_back(sheet);
  }
  // Each sheet leaves the list as it is destroyed.
  for (quillane::CSheetClientProperties* sheet : closing) delete sheet;
}
