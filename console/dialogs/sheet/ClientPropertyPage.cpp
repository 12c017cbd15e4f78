#include "console/dialogs/sheet/ClientPropertyPage.h"

#include "console/controls/MessageBoxes.h"
#include "console/dialogs/sheet/SheetClientProperties.h"
#include "console/scope/ComponentData.h"
#include "platform/ui/control_id.h"

namespace quillane {
namespace {

constexpr int kPageMargin = 7;

}  // namespace

CClientPropertyPage::CClientPropertyPage(CSheetClientProperties* sheet, int templateId, std::wstring_view caption)
    : tolmira::ui::PropertyPage(caption), sheet_(sheet) {
  tolmira::ui::SetControlId(this, templateId);
}

void CClientPropertyPage::OnSetActive() {
  // Pages are added before the sheet knows its client.
  if (initialised_ || sheet_ == nullptr || !sheet_->Initialised()) return;
  initialised_ = true;
  OnInitPage();
}

void CClientPropertyPage::SetPageControl(QWidget* control) { control_ = control; }

void CClientPropertyPage::resizeEvent(QResizeEvent* event) {
  tolmira::ui::PropertyPage::resizeEvent(event);
  if (control_ == nullptr) return;
  // The tab control sizes the page more than once before it is shown; the
  // control is registered at the first size that holds it.
  if (!registered_ && width() > 2 * kPageMargin && height() > 2 * kPageMargin) {
    // The control is anchored to all four sides of the page.
    control_->setGeometry(rect().adjusted(kPageMargin, kPageMargin, -kPageMargin, -kPageMargin));
    resizer_.Add(control_, ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_TOP | ANCHOR_BOTTOM);
    registered_ = true;
  }
  if (registered_) resizer_.Resize(this);
}

const CLIENTINFO* CClientPropertyPage::RequireClient() const {
  const CLIENTINFO* client = sheet_ != nullptr ? sheet_->Client() : nullptr;
  if (client == nullptr) MsgBoxText(kNullPointerText, nullptr, kBoxError);
  return client;
}

IDatabaseComponent* CClientPropertyPage::RequireDatabase() const {
  IDatabaseComponent* database =
      sheet_ != nullptr && sheet_->Scope() != nullptr ? sheet_->Scope()->Database() : nullptr;
  if (database == nullptr) MsgBoxText(kNullPointerText, nullptr, kBoxError);
  return database;
}

}  // namespace quillane
