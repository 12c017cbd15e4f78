#pragma once
// Page 5 of the report wizard (353): the client group a client listing
// lists, chosen in a tree of the Client Manager's groups of the user's view,
// filled level by level as items are expanded. Finish stores the listing.
#include "console/controls/ScopeImages.h"
#include "console/wizards/reports/ReportWizardPage.h"

class CNode;
class QTreeWidget;
class QTreeWidgetItem;

namespace quillane {

inline constexpr int IDD_REPORT_WIZARD_5 = 353;

class CPageRepWiz5 : public CReportWizardPage {
 public:
  explicit CPageRepWiz5(CSheetReportWiz& sheet);

  void OnSetActive() override;
  int OnWizardBack() override;
  bool OnWizardFinish() override;

  // Adds the group nodes below `node` as items below `parent`, loading them
  // from the database when the node has not been filled yet. True when
  // items were added.
  bool FillGroupLevel(CNode* node, QTreeWidgetItem* parent);
  // An item whose only child is the blank placeholder gets its groups.
  void OnItemExpanding(QTreeWidgetItem* item);

 private:
  // Once: the "Client Manager" item of the current database.
  void AddClientManager();
  // The item's image of the scope strip, open or closed as the item is.
  void ShowImage(QTreeWidgetItem* item);

  QTreeWidget* m_tree = nullptr;
  CNode* m_pChosenNode = nullptr;
  ScopeImages m_images;
};

}  // namespace quillane
