/*
 * Gives each wizard page a base that adds wrapped text to its column layout and reaches the wizard
 * buttons through the sheet.
 */
#include "console/distribution/pages/DistWizPage.h"

#include <QPushButton>

#include "console/distribution/SheetSWDistWiz.h"
#include "platform/ui/control_id.h"

namespace quillane::distribution {

CDistWizPage::CDistWizPage(CSheetSWDistWiz& sheet, int dialogId)
    : PropertyPage(kWizardCaption, dialogId), m_sheet(sheet), m_layout(new QVBoxLayout(this)) {
  tolmira::ui::SetControlId(this, dialogId);
}

QLabel* CDistWizPage::AddText(const wchar_t* text, const char* objectName, int id) {
  auto* label = new QLabel(QString::fromWCharArray(text), this);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  if (id != 0) tolmira::ui::SetControlId(label, id);
  m_layout->addWidget(label);
  return label;
}

void CDistWizPage::SetButtons(unsigned flags) { m_sheet.SetWizardButtons(flags); }

void CDistWizPage::SetNextText(const wchar_t* text) {
  // The Next button is looked up by its control id on each call; when none is found, nothing
  // happens.
  if (auto* next = qobject_cast<QPushButton*>(tolmira::ui::FindControl(&m_sheet, tolmira::ui::ID_WIZNEXT))) {
    next->setText(QString::fromWCharArray(text));
  }
}

void CDistWizPage::PressNext() {
  if (auto* next = qobject_cast<QPushButton*>(tolmira::ui::FindControl(&m_sheet, tolmira::ui::ID_WIZNEXT))) {
    // click() emits the button's signals as a real press would, so the sheet advances exactly as
    // on Next.
    next->click();
  }
}

void CDistWizPage::PaintAsNote(QLabel& label) {
  // Auto-fill has to be on for the palette's Window colour to be painted behind the text.
  label.setAutoFillBackground(true);
  QPalette palette = label.palette();
  palette.setColor(QPalette::Window, QColor(kNoteRed, kNoteGreen, kNoteBlue));
  label.setPalette(palette);
}

}  // namespace quillane::distribution
