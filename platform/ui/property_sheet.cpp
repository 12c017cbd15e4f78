#include "platform/ui/property_sheet.h"

#include <QEventLoop>
#include <QFrame>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <initializer_list>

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

constexpr int kButtonTop = kOpeningHeight - kMargin - kButtonHeight;

// Right to left along the bottom edge.
constexpr StandardButton kButtons[] = {
    {IDHELP_BUTTON, "Help"}, {ID_APPLY_NOW, "&Apply"}, {IDCANCEL_BUTTON, "Cancel"}, {IDOK_BUTTON, "OK"}};
// A wizard's: Finish takes Next's place when it is offered.
constexpr StandardButton kWizardButtons[] = {{ID_WIZFINISH, "Finish"}, {ID_WIZNEXT, "&Next >"}, {ID_WIZBACK, "< &Back"}};

QPushButton* Button(const QWidget* sheet, int id) { return static_cast<QPushButton*>(FindControl(sheet, id)); }

QPushButton* AddButton(QWidget* sheet, const StandardButton& standard) {
  auto* button = new QPushButton(QString::fromUtf8(standard.text), sheet);
  SetControlId(button, standard.id);
  return button;
}

// Sets the buttons named by `ids` side by side from the right edge leftwards.
void LayOutButtons(const QWidget* sheet, std::initializer_list<int> ids) {
  int right = kOpeningWidth - kMargin;
  for (const int id : ids) {
    Button(sheet, id)->setGeometry(right - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight);
    right -= kButtonWidth + kButtonGap;
  }
}

// The page's first field in the order of the Tab key, or null.
QWidget* FirstField(QWidget* page) {
  if (page == nullptr) return nullptr;
  for (QWidget* widget = page->nextInFocusChain(); widget != page; widget = widget->nextInFocusChain()) {
    if (page->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isEnabled() &&
        widget->isVisibleTo(page)) {
      return widget;
    }
  }
  return nullptr;
}

}  // namespace

PropertyPage::PropertyPage(std::wstring_view caption, int dialogId) : caption_(caption), dialog_id_(dialogId) {}

PropertySheet* PropertyPage::Sheet() const {
  for (QWidget* above = parentWidget(); above != nullptr; above = above->parentWidget()) {
    if (auto* sheet = dynamic_cast<PropertySheet*>(above)) return sheet;
  }
  return nullptr;
}

PropertySheet::PropertySheet(std::wstring_view caption, QWidget* parent)
    : QDialog(parent), caption_(caption), tabs_(new QTabWidget(this)) {
  setWindowTitle(QString::fromStdWString(caption_));
  SetControlId(tabs_, ID_TAB_CONTROL);
  resize(kOpeningWidth, kOpeningHeight);
  for (const StandardButton& standard : kButtons) AddButton(this, standard);
  LayOutButtons(this, {IDHELP_BUTTON, ID_APPLY_NOW, IDCANCEL_BUTTON, IDOK_BUTTON});
  tabs_->setGeometry(kMargin, kMargin, kOpeningWidth - 2 * kMargin, kButtonTop - 2 * kMargin);
  // Enter presses OK, whichever field has the keyboard.
  Button(this, IDOK_BUTTON)->setDefault(true);
  connect(Button(this, IDOK_BUTTON), &QPushButton::clicked, this, [this] { accept(); });
  connect(Button(this, IDCANCEL_BUTTON), &QPushButton::clicked, this, [this] { reject(); });
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    PropertyPage* page = Page(index);
    if (page == nullptr) return;
    page->was_active_ = true;
    ShowActiveCaption();
    page->OnSetActive();
  });
}

void PropertySheet::AddPage(PropertyPage* page) {
  // The first page becomes active without a tab change: it is activated
  // when the sheet is created, in whichever mode the sheet is by then.
  const QSignalBlocker quiet(tabs_);
  tabs_->addTab(page, QString::fromStdWString(page->Caption()));
  if (tabs_->count() == 1) {
    page->was_active_ = true;
    ShowActiveCaption();
  }
}

int PropertySheet::PageIndexOfId(int dialogId) const {
  for (int index = 0; index < PageCount(); ++index) {
    if (Page(index)->DialogId() == dialogId) return index;
  }
  return -1;
}

void PropertySheet::SetWizardMode() {
  wizard_ = true;
  tabs_->tabBar()->hide();
  tabs_->setDocumentMode(true);
  Button(this, IDOK_BUTTON)->hide();
  Button(this, ID_APPLY_NOW)->hide();
  for (const StandardButton& standard : kWizardButtons) AddButton(this, standard);
  LayOutButtons(this, {IDHELP_BUTTON, IDCANCEL_BUTTON, ID_WIZNEXT, ID_WIZBACK});
  Button(this, ID_WIZFINISH)->setGeometry(Button(this, ID_WIZNEXT)->geometry());
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  SetControlId(line, ID_WIZARD_LINE);
  line->setGeometry(kMargin, kButtonTop - kMargin, kOpeningWidth - 2 * kMargin, 2);
  connect(Button(this, ID_WIZNEXT), &QPushButton::clicked, this, [this] {
    if (PropertyPage* page = ActivePage()) WizardStep(page->OnWizardNext(), tabs_->currentIndex() + 1);
  });
  connect(Button(this, ID_WIZBACK), &QPushButton::clicked, this, [this] {
    if (PropertyPage* page = ActivePage()) WizardStep(page->OnWizardBack(), tabs_->currentIndex() - 1);
  });
  connect(Button(this, ID_WIZFINISH), &QPushButton::clicked, this, [this] {
    PropertyPage* page = ActivePage();
    if (page == nullptr || page->OnWizardFinish()) done(ID_WIZFINISH);
  });
  SetWizardButtons(PSWIZB_NEXT);
  ShowActiveCaption();
}

void PropertySheet::SetWizardButtons(unsigned flags) {
  const bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  Button(this, ID_WIZBACK)->setEnabled((flags & PSWIZB_BACK) != 0);
  Button(this, ID_WIZNEXT)->setVisible(!finish);
  Button(this, ID_WIZNEXT)->setEnabled((flags & PSWIZB_NEXT) != 0);
  Button(this, ID_WIZFINISH)->setVisible(finish);
  Button(this, ID_WIZFINISH)->setEnabled((flags & PSWIZB_FINISH) != 0);
  // Enter presses whichever of the two is offered.
  Button(this, finish ? ID_WIZFINISH : ID_WIZNEXT)->setDefault(true);
}

void PropertySheet::WizardStep(int answer, int adjacentIndex) {
  if (answer == kWizardStay) return;
  MoveToPage(answer == kWizardAdjacentPage ? adjacentIndex : PageIndexOfId(answer));
}

void PropertySheet::MoveToPage(int index) {
  if (index < 0 || index >= PageCount()) return;
  tabs_->setCurrentIndex(index);
}

void PropertySheet::ShowActiveCaption() {
  const PropertyPage* page = ActivePage();
  const bool pageNamesWizard = wizard_ && page != nullptr && !page->Caption().empty();
  setWindowTitle(QString::fromStdWString(pageNamesWizard ? page->Caption() : caption_));
}

void PropertySheet::reject() {
  if (wizard_) {
    PropertyPage* active = ActivePage();
    if (active != nullptr && !active->OnQueryCancel()) return;
    for (int index = 0; index < PageCount(); ++index) {
      if (Page(index)->was_active_) Page(index)->OnCancel();
    }
    done(IDCANCEL_BUTTON);
    return;
  }
  QDialog::reject();
}

int PropertySheet::PageCount() const { return tabs_->count(); }

PropertyPage* PropertySheet::Page(int index) const { return dynamic_cast<PropertyPage*>(tabs_->widget(index)); }

PropertyPage* PropertySheet::ActivePage() const { return dynamic_cast<PropertyPage*>(tabs_->currentWidget()); }

void PropertySheet::SetActivePage(int index) { tabs_->setCurrentIndex(index); }

bool PropertySheet::Create() {
  if (!created_) {
    created_ = true;
    init_result_ = OnInitDialog();
    if (ActivePage() != nullptr) ActivePage()->OnSetActive();
  }
  return init_result_;
}

int PropertySheet::DoModal() {
  Create();
  setWindowModality(Qt::ApplicationModal);
  show();
  // Typing goes to the sheet as it opens, into the first field of its page,
  // even when the window behind it had the keyboard.
  if (QWidget* field = FirstField(ActivePage())) field->setFocus(Qt::ActiveWindowFocusReason);
  raise();
  activateWindow();
  // A loop of its own: QDialog::exec would end when the sheet is hidden.
  QEventLoop loop;
  const QMetaObject::Connection ended = connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::DialogExec);
  disconnect(ended);
  return result();
}

}  // namespace tolmira::ui
