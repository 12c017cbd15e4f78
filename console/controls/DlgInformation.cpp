/*
 * Shows an information box with an icon, a wrapped message and OK, and optionally a "show again"
 * check box tied to a DWORD under the warnings key. The message is either a literal string or text
 * resolved from string ids when the box opens. DoModal reads the registry flag first and skips the
 * box when it is 0. Otherwise OnInitDialog fills in the text, caption, icon and check box before
 * exec, and accept writes the check box's state back for the next DoModal.
 */
#include "console/controls/DlgInformation.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/controls/ConsoleIcons.h"
#include "console/controls/ConsoleStrings.h"
#include "console/controls/MessageBoxes.h"
#include "console/util/system/RegistrySettings.h"
#include "platform/text/format.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"
#include "platform/ui/whole_caption.h"

namespace quillane {

namespace {

using tolmira::registry::HKEY_LOCAL_MACHINE;

constexpr int kIconSize = 32;

}  // namespace

CDlgInformation::CDlgInformation(UINT textId, std::optional<std::wstring> warningName, UINT captionId, UINT iconId,
                                 QWidget* parent)
    : CDlgInformation(textId, 0, std::move(warningName), captionId, iconId, parent) {}

CDlgInformation::CDlgInformation(UINT textId, UINT firstArgumentId, std::optional<std::wstring> warningName,
                                 UINT captionId, UINT iconId, QWidget* parent)
    : CDlgInformation(std::wstring(), std::move(warningName), captionId, iconId, parent) {
  textId_ = textId;
  firstArgumentId_ = firstArgumentId;
}

CDlgInformation::CDlgInformation(std::wstring text, std::optional<std::wstring> warningName, UINT captionId,
                                 UINT iconId, QWidget* parent)
    : QDialog(parent), text_(std::move(text)), captionId_(captionId), iconId_(iconId),
      warningName_(std::move(warningName)) {
  setObjectName("information");
  tolmira::ui::SetControlId(this, IDD_INFORMATION);

  icon_ = new QLabel(this);
  icon_->setObjectName("icon");
  tolmira::ui::SetControlId(icon_, IDC_INFO_ICON);
  message_ = new QLabel(this);
  message_->setObjectName("text");
  message_->setWordWrap(true);
  tolmira::ui::SetControlId(message_, IDC_INFO_TEXT);
  showAgainBox_ = new QCheckBox(tr("&Show this message again."), this);
  showAgainBox_->setObjectName("showAgain");
  tolmira::ui::SetControlId(showAgainBox_, IDC_SHOW_AGAIN);
  // Hidden until OnInitDialog finds a warning name.
  showAgainBox_->setVisible(false);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setObjectName("ok");
  tolmira::ui::SetControlId(ok, tolmira::ui::IDOK);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->addWidget(icon_, 0, Qt::AlignTop);
  row->addWidget(message_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(showAgainBox_);
  layout->addWidget(buttons);
  tolmira::ui::KeepCaptionWhole(this);
}

std::wstring CDlgInformation::MessageText() const { return message_->text().toStdWString(); }

int CDlgInformation::DoModal() {
  if (warningName_) {
    DWORD show = 1;
    // A missing value counts as 1, so the box keeps showing until the user has once unticked the
    // check box.
    if (!RegQueryDword(HKEY_LOCAL_MACHINE, kWarningsKey, *warningName_, show)) show = 1;
    // -1 differs from exec's 0 and 1, which lets callers tell that the box was skipped.
    if (show == 0) return -1;
  }
  // Text is resolved only now, so strings added to the table after construction are still found.
  OnInitDialog();
  return exec();
}

void CDlgInformation::OnInitDialog() {
  std::wstring text;
  // Precedence: with a second argument id, the text's placeholders get both arguments; with only a
  // first, they get that one; otherwise textId_'s plain text is used, and text_ is used only when
  // every id is 0.
  if (secondArgumentId_ != 0)
    text = tolmira::text::format(LoadConsoleString(textId_), LoadConsoleString(firstArgumentId_),
                                 LoadConsoleString(secondArgumentId_));
  else if (firstArgumentId_ != 0)
    text = tolmira::text::format(LoadConsoleString(textId_), LoadConsoleString(firstArgumentId_));
  else if (textId_ != 0)
    text = LoadConsoleString(textId_);
  else
    text = text_;
  message_->setText(QString::fromStdWString(text));

  // A nonzero captionId_ goes through ProductCaption; otherwise the title is the translated
  // "Information".
  setWindowTitle(captionId_ != 0 ? QString::fromStdWString(ProductCaption(captionId_)) : tr("Information"));

  // An icon id of 0 leaves the label without a picture.
  if (iconId_ != 0) icon_->setPixmap(LoadConsoleIcon(iconId_).pixmap(kIconSize, kIconSize));

  if (warningName_) {
    showAgainBox_->setVisible(true);
    // The box starts ticked each time, so pressing OK without touching it keeps the message
    // showing next time.
    showAgainBox_->setChecked(true);
  }
}

void CDlgInformation::accept() {
  if (warningName_) {
    // showAgain_ keeps the choice for callers, and the registry gets 1 or 0, which DoModal reads
    // back.
    showAgain_ = showAgainBox_->isChecked() ? TRUE : FALSE;
    RegSetDword(HKEY_LOCAL_MACHINE, kWarningsKey, *warningName_, showAgain_ ? 1 : 0);
  }
  // Esc or the title bar's close goes through reject instead, so the registry value is then left
  // unchanged.
  QDialog::accept();
}

}  // namespace quillane
