#include "platform/ui/property_sheet.h"

#include <QEventLoop>
#include <QPushButton>
#include <QTabWidget>

#include "platform/ui/control_id.h"

namespace tolmira::ui {

namespace {

// Dialog metrics in pixels: the margin, the standard button size and the
// gap between buttons, and the sheet's opening client size.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kOpeningWidth = 600;
constexpr int kOpeningHeight = 420;

struct StandardButton {
  int id;
  const char* text;
};

// Right to left along the bottom edge.
constexpr StandardButton kButtons[] = {
    {IDHELP_BUTTON, "Help"}, {ID_APPLY_NOW, "&Apply"}, {IDCANCEL_BUTTON, "Cancel"}, {IDOK_BUTTON, "OK"}};

}  // namespace

PropertyPage::PropertyPage(std::wstring_view caption) : caption_(caption) {}

PropertySheet::PropertySheet(std::wstring_view caption, QWidget* parent)
    : QDialog(parent), tabs_(new QTabWidget(this)) {
  setWindowTitle(QString::fromStdWString(std::wstring(caption)));
  SetControlId(tabs_, ID_TAB_CONTROL);
  resize(kOpeningWidth, kOpeningHeight);
  int right = kOpeningWidth - kMargin;
  const int top = kOpeningHeight - kMargin - kButtonHeight;
  for (const StandardButton& standard : kButtons) {
    auto* button = new QPushButton(QString::fromUtf8(standard.text), this);
    SetControlId(button, standard.id);
    button->setGeometry(right - kButtonWidth, top, kButtonWidth, kButtonHeight);
    right -= kButtonWidth + kButtonGap;
  }
  tabs_->setGeometry(kMargin, kMargin, kOpeningWidth - 2 * kMargin, top - 2 * kMargin);
  connect(static_cast<QPushButton*>(FindControl(this, IDOK_BUTTON)), &QPushButton::clicked, this,
          [this] { accept(); });
  connect(static_cast<QPushButton*>(FindControl(this, IDCANCEL_BUTTON)), &QPushButton::clicked, this,
          [this] { reject(); });
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (PropertyPage* page = Page(index)) page->OnSetActive();
  });
}

void PropertySheet::AddPage(PropertyPage* page) { tabs_->addTab(page, QString::fromStdWString(page->Caption())); }

int PropertySheet::PageCount() const { return tabs_->count(); }

PropertyPage* PropertySheet::Page(int index) const { return dynamic_cast<PropertyPage*>(tabs_->widget(index)); }

PropertyPage* PropertySheet::ActivePage() const { return dynamic_cast<PropertyPage*>(tabs_->currentWidget()); }

void PropertySheet::SetActivePage(int index) { tabs_->setCurrentIndex(index); }

bool PropertySheet::Create() {
  if (!created_) {
    created_ = true;
    init_result_ = OnInitDialog();
  }
  return init_result_;
}

int PropertySheet::DoModal() {
  Create();
  setWindowModality(Qt::ApplicationModal);
  show();
  // A loop of its own: QDialog::exec would end when the sheet is hidden.
  QEventLoop loop;
  const QMetaObject::Connection ended = connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::DialogExec);
  disconnect(ended);
  return result();
}

}  // namespace tolmira::ui
