#include "console/wizards/views/ViewWizardPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "console/controls/ConsoleIcons.h"
#include "console/wizards/views/SheetViewWiz.h"
#include "console/wizards/WizardControls.h"

namespace quillane {

namespace {

constexpr int kBitmapWidth = 110;

// The wizard bitmap; a plain band in the wizard's colours where the module
// has no picture of that id.
QLabel* WizardBitmap(QWidget* page) {
  auto* bitmap = Named(new QLabel(page), "wizardBitmap", IDB_VIEW_WIZARD);
  bitmap->setFixedWidth(kBitmapWidth);
  const QPixmap picture = LoadConsoleBitmap(IDB_VIEW_WIZARD);
  if (!picture.isNull()) {
    bitmap->setPixmap(picture);
  } else {
    bitmap->setStyleSheet("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #17306e, stop:1 #6f9ad8)");
  }
  return bitmap;
}

}  // namespace

CViewWizardPage::CViewWizardPage(CSheetViewWiz& sheet, int dialogId)
    : PropertyPage(L"View Wizard", dialogId), m_sheet(sheet) {
  auto* row = new QHBoxLayout(this);
  row->addWidget(WizardBitmap(this));
  m_body = new QVBoxLayout;
  row->addLayout(m_body, 1);
}

void CViewWizardPage::SetButtons(unsigned flags) { m_sheet.SetWizardButtons(flags); }

}  // namespace quillane
