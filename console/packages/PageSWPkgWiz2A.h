#pragma once
// The package wizard's file page (132): the path of the package file, typed
// or chosen with the browse button. Next reads the file's [Version] keys
// and moves to the name page, or shows why the file cannot be registered.
#include "platform/ui/property_sheet.h"

class QLineEdit;

namespace quillane {

class CSheetSWPkgWiz;

inline constexpr int IDC_SWPKG_FILE_TEXT = 309;
inline constexpr int IDC_SWPKG_FILE_PATH = 261;
inline constexpr int IDC_SWPKG_FILE_BROWSE = 4;

class CPageSWPkgWiz2A : public tolmira::ui::PropertyPage {
 public:
  explicit CPageSWPkgWiz2A(CSheetSWPkgWiz& sheet);

  void OnSetActive() override;
  int OnWizardNext() override;

 private:
  void UpdateButtons();
  void OnBrowse();

  CSheetSWPkgWiz& sheet_;
  QLineEdit* path_;
};

}  // namespace quillane
