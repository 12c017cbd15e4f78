#pragma once
// The package wizard's name page (290): the package's name (from the file,
// read-only), its description and, for an administrator, whether it is
// active. Next asks before it replaces a package that exists in the
// database or in the repository.
#include "platform/ui/property_sheet.h"

class QCheckBox;
class QLineEdit;

namespace quillane {

class CSheetSWPkgWiz;

inline constexpr int IDC_SWPKG_NAME = 266;
inline constexpr int IDC_SWPKG_DESCRIPTION = 255;

class CPageSWPkgWiz3 : public tolmira::ui::PropertyPage {
 public:
  explicit CPageSWPkgWiz3(CSheetSWPkgWiz& sheet);

  void OnSetActive() override;
  int OnWizardNext() override;
  int OnWizardBack() override;

 private:
  void UpdateButtons();
  // Whether the user agrees to replace an existing package; -1 when the
  // database could not tell whether it exists.
  int AgreesToReplace();

  CSheetSWPkgWiz& sheet_;
  QLineEdit* name_;
  QLineEdit* description_;
  QCheckBox* active_;
  bool initialized_ = false;
};

}  // namespace quillane
