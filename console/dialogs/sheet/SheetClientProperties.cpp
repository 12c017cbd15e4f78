/*
 * Holds one client's property sheet and the state its pages read. SetNode copies the client record
 * from a tree node and keeps the node's database handle, its database node and the master
 * repository path. Pages are added in a fixed order, and the packages and diagnostics pages are
 * optional. BelongsTo matches a node by its database node and MAC address. The destructor
 * unregisters the sheet from its scope, and OnInitDialog marks the sheet initialised so that pages
 * can fill themselves.
 */
#include "console/dialogs/sheet/SheetClientProperties.h"

#include "console/dialogs/sheet/ClientPropertyPages.h"
#include "console/dialogs/sheet/PageClientProperties4.h"
#include "console/scope/ComponentData.h"
#include "console/tree/Node.h"

namespace quillane {

CSheetClientProperties::CSheetClientProperties(const std::wstring& caption, bool packagesPage, bool diagnosticsPage,
                                               QWidget* parent)
    : CResizablePropertySheet(caption, parent) {
  setObjectName("clientProperties");
  AddPage(new CPageClientProperties1(this));
  if (packagesPage) AddPage(new CPageClientProperties2(this));
  AddPage(new CPageClientProperties3(this));
  if (diagnosticsPage) AddPage(new CPageClientProperties4(this));
  // Closing the window ends the sheet.
  connect(this, &QDialog::finished, this, &QObject::deleteLater);
}

CSheetClientProperties::~CSheetClientProperties() {
  if (scope_ != nullptr) scope_->RemoveClientSheet(this);
}

void CSheetClientProperties::SetNode(CNode* node) {
  // The client is cleared first, so a null node leaves no client. A null node also returns before
  // the other fields are touched, so they keep their earlier values.
  client_.reset();
  if (node == nullptr) return;
  // The sheet keeps its own copy of the record.
  if (node->m_pClientInfo != nullptr) client_ = std::make_unique<CLIENTINFO>(*node->m_pClientInfo);
  handle_ = node->m_pDatabaseHandle;
  databaseNode_ = node->m_pDatabaseNode;
  if (databaseNode_ != nullptr && databaseNode_->m_pConnectInfo != nullptr) {
    repository_ = databaseNode_->m_pConnectInfo->szMasterRepPath;
  }
}

bool CSheetClientProperties::BelongsTo(const CNode* node) const {
  // A client with the same MAC address under a different database node does not match.
  return node != nullptr && node->m_pClientInfo != nullptr && client_ != nullptr &&
         node->m_pDatabaseNode == databaseNode_ && node->m_pClientInfo->CLMACADD == client_->CLMACADD;
}

bool CSheetClientProperties::WindowOpen() const { return isVisible(); }

bool CSheetClientProperties::OnInitDialog() {
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  const bool created = CResizablePropertySheet::OnInitDialog();
  initialised_ = true;
  // The active page already had OnSetActive called before initialised_ was set, and returned early
  // then. Calling it again lets that page run OnInitPage once.
  if (tolmira::ui::PropertyPage* page = ActivePage()) page->OnSetActive();
  return created;
}

}  // namespace quillane
