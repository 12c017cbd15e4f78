/*
 * Builds the five-page wizard around one scope object and holds the state the pages share: the
 * view record they fill in, the name of a view to replace, and the view and group-type lists
 * copied from the database. DoModal checks the scope, database object, Client Manager and current
 * node, selects the Client Manager and reads the view list before any page is shown, so page 1
 * finds the views flag already set. Both finishing paths end in SetCurrentView, which rebuilds the
 * Client Manager and marks the view list for re-reading.
 */
#include "console/wizards/views/SheetViewWiz.h"

#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"
#include "console/wizards/WizardControls.h"
#include "console/wizards/views/PageViewWiz1.h"
#include "console/wizards/views/PageViewWiz2.h"
#include "console/wizards/views/PageViewWiz3.h"
#include "console/wizards/views/PageViewWiz4.h"
#include "console/wizards/views/PageViewWiz5.h"

namespace quillane {

CSheetViewWiz::CSheetViewWiz(CComponentData* scope, QWidget* parent, const std::wstring& viewName)
    : PropertySheet(L"Wizard", parent), m_pScope(scope) {
  setObjectName("viewWizard");
  // Set before the pages are created, because the naming page's constructor copies this name into
  // its field.
  m_view.VIEWNAME = viewName;
  // Pages are added in wizard order; page 3's move to the adjacent page relies on page 4 coming
  // next.
  AddPage(new CPageViewWiz1(*this));
  AddPage(new CPageViewWiz2(*this));
  AddPage(new CPageViewWiz3(*this));
  AddPage(new CPageViewWiz4(*this));
  AddPage(new CPageViewWiz5(*this));
  SetWizardMode();
}

int CSheetViewWiz::DoModal() {
  // Returns -1 before any window is shown; Database() is itself null when the scope is.
  if (m_pScope == nullptr || Database() == nullptr) return -1;
  CNode* manager = m_pScope->GetClientManagerNode();
  if (manager == nullptr || m_pScope->GetCurrentNode() == nullptr) return -1;
  // Selection happens only when needed; GetDatabaseHandle takes its handle from whichever node is
  // current.
  if (m_pScope->GetCurrentNode() != manager) m_pScope->SelectScopeNode(manager);
  // Called for its side effect of filling m_views and m_bHasViews, which pages 1, 2 and 4 read;
  // the return value is not used here.
  HasViews();
  return PropertySheet::DoModal();
}

IDatabaseComponent* CSheetViewWiz::Database() const { return m_pScope != nullptr ? m_pScope->Database() : nullptr; }

DbConnection* CSheetViewWiz::GetDatabaseHandle() const {
  const CNode* current = m_pScope != nullptr ? m_pScope->GetCurrentNode() : nullptr;
  return current != nullptr ? current->m_pDatabaseHandle : nullptr;
}

bool CSheetViewWiz::HasViews() {
  std::list<tag_VIEWINFO>* views = nullptr;
  m_views.clear();
  // A failed call or a null list leaves m_views empty, which then counts as having no views.
  if (Database()->GetViewList(GetDatabaseHandle(), &views) && views != nullptr) {
    m_views.assign(views->begin(), views->end());
  }
  m_bHasViews = !m_views.empty();
  return m_bHasViews;
}

bool CSheetViewWiz::LoadGroupTypes() {
  std::list<GROUPTYPEINFO>* types = nullptr;
  m_groupTypes.clear();
  // On failure the cleared list stays empty, so a caller that ignores false sees no types.
  if (!Database()->GetGroupTypeList(GetDatabaseHandle(), &types) || types == nullptr) return false;
  m_groupTypes.assign(types->begin(), types->end());
  return true;
}

bool CSheetViewWiz::SetCurrentView(const std::wstring& viewName) {
  if (!Database()->SetCurrentView(GetDatabaseHandle(), &viewName)) {
    ShowLastError(Database());
    return false;
  }
  m_pScope->RefreshClientManager();
  // The rebuild made the Client Manager current and filled it.
  if (CNode* current = m_pScope->GetCurrentNode()) {
    current->m_bExpanded = true;
    // The view list shows which view is current: it is read again when next shown.
    if (CNode* views = current->FindNode(NODETYPE_CONFIGURATION_MANAGER, NODETYPE_CLIENT_VIEWS)) {
      views->m_bViewsChanged = true;
    }
  }
  return true;
}

bool CSheetViewWiz::CreateView() {
  // m_viewToReplace is empty unless the naming page got a Yes for a listed name.
  if (!Database()->SetView(GetDatabaseHandle(), &m_viewToReplace, &m_view)) {
    ShowLastError(Database());
    return false;
  }
  // The stored view becomes current under its own name, which also rebuilds the Client Manager.
  return SetCurrentView(m_view.VIEWNAME);
}

}  // namespace quillane
