#pragma once
// Page 3 of the default client configuration wizard (dialog 362): the three
// client group values the configuration applies to, with the image's
// operating system and size.
#include <array>

#include "platform/ui/property_sheet.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace quillane {

class CPageDefaultSW3 : public tolmira::ui::PropertyPage {
 public:
  CPageDefaultSW3();

  void OnSetActive() override;
  int OnWizardNext() override;

 private:
  // The labels and the values of the three groups, once.
  bool FillGroups();

  std::array<QLabel*, 3> m_labels{};
  std::array<QComboBox*, 3> m_groups{};
  QLineEdit* m_os;
  QLineEdit* m_size;
  bool m_bFilled = false;
};

}  // namespace quillane
