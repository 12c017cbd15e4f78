#pragma once
// The group page (342): the client tree of the current view, from the
// Client Manager down to the groups whose children are clients, each item
// with its image of the scope strip and another while it is selected.
#include "console/controls/ScopeImages.h"
#include "console/distribution/pages/DistWizPage.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace quillane::distribution {

class CPageSWDistWiz3 : public CDistWizPage {
 public:
  explicit CPageSWDistWiz3(CSheetSWDistWiz& sheet);

  void OnSetActive() override;
  int OnWizardNext() override;

 private:
  // The node's children below its item, the first time it opens.
  void OnItemExpanding(QTreeWidgetItem* item);

  QTreeWidget* m_tree;
  ScopeImages m_images;
};

}  // namespace quillane::distribution
