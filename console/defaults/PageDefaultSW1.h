#pragma once
// Page 1 of the default client configuration wizard (dialog 360): the
// default image, one of the packages of the category "Images".
#include <vector>

#include "dbserver/operations/Records.h"
#include "platform/ui/property_sheet.h"

class QComboBox;
class QLabel;

namespace quillane {

class CPageDefaultSW1 : public tolmira::ui::PropertyPage {
 public:
  CPageDefaultSW1();

  void OnSetActive() override;
  int OnWizardNext() override;

 private:
  QComboBox* m_images;
  QLabel* m_note;
  std::vector<SWPKGINFO> m_packages;
};

}  // namespace quillane
