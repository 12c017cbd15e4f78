#pragma once
// The package wizard's Create page (294): the Create button (the sheet's
// Next) runs the registration once, reporting through a status line and a
// progress bar; afterwards only the Exit button (the sheet's Finish) is
// left. Cancel during the copy stops it.
#include <atomic>

#include "platform/ui/property_sheet.h"

class QLabel;
class QProgressBar;

namespace quillane {

class CSheetSWPkgWiz;

inline constexpr int IDC_SWPKG_STATUS = 359;
inline constexpr int IDC_SWPKG_PROGRESS = 267;
inline constexpr int IDC_SWPKG_NOTE = 312;

class CPageSWPkgWiz4 : public tolmira::ui::PropertyPage {
 public:
  explicit CPageSWPkgWiz4(CSheetSWPkgWiz& sheet);

  void OnSetActive() override;
  // Create, the first time; the page stays either way.
  int OnWizardNext() override;
  // Stops a copy under way; the wizard is cancelled.
  bool OnQueryCancel() override;

 private:
  void SetStatus(const wchar_t* status);
  void Advance(int percent);
  void ShowExitOnly();

  CSheetSWPkgWiz& sheet_;
  QLabel* status_;
  QProgressBar* progress_;
  std::atomic<bool> cancel_{false};
  bool created_ = false;
};

}  // namespace quillane
