#pragma once
// What every page of the distribution wizard shares: the sheet whose
// choices it reads and writes, a column layout that starts with the page's
// text, and the wizard buttons.
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/ui/property_sheet.h"

namespace quillane::distribution {

class CSheetSWDistWiz;

// The wait cursor while a page works.
class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

class CDistWizPage : public tolmira::ui::PropertyPage {
 public:
  CDistWizPage(CSheetSWDistWiz& sheet, int dialogId);

 protected:
  // A wrapped text below the ones before it; `id` 0 gives no control id.
  QLabel* AddText(const wchar_t* text, const char* objectName, int id = 0);
  void SetButtons(unsigned flags);
  // The text of the sheet's Next button.
  void SetNextText(const wchar_t* text);
  // Presses the sheet's Next button (a double-click on a list row).
  void PressNext();
  // Paints the label on light yellow.
  static void PaintAsNote(QLabel& label);

  CSheetSWDistWiz& m_sheet;
  QVBoxLayout* m_layout;
};

}  // namespace quillane::distribution
