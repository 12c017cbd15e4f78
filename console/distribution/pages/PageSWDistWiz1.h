#pragma once
// The category page (338): the software categories of the Software Manager.
#include "console/distribution/pages/DistWizPage.h"

class QTreeWidget;

namespace quillane::distribution {

class CPageSWDistWiz1 : public CDistWizPage {
 public:
  explicit CPageSWDistWiz1(CSheetSWDistWiz& sheet);

  void OnSetActive() override;
  int OnWizardNext() override;

 private:
  QTreeWidget* m_list;
};

}  // namespace quillane::distribution
