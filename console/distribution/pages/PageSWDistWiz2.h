#pragma once
// The package page (340): the packages of the chosen category.
#include "console/distribution/pages/DistWizPage.h"

class CNode;
class QTreeWidget;

namespace quillane::distribution {

// The columns of a package list (this page and the settings pages).
QTreeWidget* MakePackageList(QWidget* parent);
// The focused package of a package list when it can be distributed: none
// gives the null-pointer box, an inactive one the information box.
CNode* DistributablePackage(CSheetSWDistWiz& sheet, const QTreeWidget& list);

class CPageSWDistWiz2 : public CDistWizPage {
 public:
  explicit CPageSWDistWiz2(CSheetSWDistWiz& sheet);

  void OnSetActive() override;
  int OnWizardNext() override;

 private:
  QTreeWidget* m_list;
};

}  // namespace quillane::distribution
