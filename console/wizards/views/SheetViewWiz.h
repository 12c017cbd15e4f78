#pragma once
// CSheetViewWiz: the view wizard. With it a user either makes one of the
// Client Manager views the current one, or creates a new view (public or
// private, its name and up to three grouping levels) and makes that one
// current. The sheet holds what the five pages build and the database
// operations they call; the Client Manager is rebuilt for the view chosen.
#include <string>
#include <vector>

#include "dbserver/com/IDatabaseComponent.h"
#include "platform/ui/property_sheet.h"

class CComponentData;

namespace quillane {

class CSheetViewWiz : public tolmira::ui::PropertySheet {
 public:
  // `viewName`: the name the name page starts with.
  CSheetViewWiz(CComponentData* scope, QWidget* parent, const std::wstring& viewName = {});

  // Selects the Client Manager of the current database, reads the view list
  // and runs the wizard: ID_WIZFINISH or IDCANCEL, -1 without a window when
  // the scope pane, the database object, the Client Manager or the current
  // node is missing.
  int DoModal();

  // The database handle of the current node, null without one.
  DbConnection* GetDatabaseHandle() const;
  IDatabaseComponent* Database() const;
  // Reads the views the current user may use; true when they could be read
  // and there is at least one.
  bool HasViews();
  bool HasViewsFlag() const { return m_bHasViews; }
  // Reads the group types a level can use; false when they cannot be read.
  bool LoadGroupTypes();
  // Makes the view the user's current view and rebuilds the Client Manager;
  // a refusal shows the database object's reason.
  bool SetCurrentView(const std::wstring& viewName);
  // Stores the view record (in place of the view to replace, when one was
  // named) and makes it current; a refusal shows the reason.
  bool CreateView();

  const std::vector<tag_VIEWINFO>& Views() const { return m_views; }
  const std::vector<GROUPTYPEINFO>& GroupTypes() const { return m_groupTypes; }

  // The view under construction and the name of the existing view it
  // replaces (empty for a new view).
  tag_VIEWINFO m_view;
  std::wstring m_viewToReplace;

 private:
  CComponentData* m_pScope;
  std::vector<tag_VIEWINFO> m_views;
  std::vector<GROUPTYPEINFO> m_groupTypes;
  bool m_bHasViews = false;
};

}  // namespace quillane
