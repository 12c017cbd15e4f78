/*
 * Builds the file page: an explanation, a path field and a browse button. Next is enabled only
 * while the path is not empty. Next runs ReadPackageFile and either shows its refusal and stays,
 * or stores the path, name and description in the sheet for the later pages. Browsing starts in
 * the folder last chosen, which the page keeps in the kLastSWPkgDir setting.
 */
#include "console/packages/PageSWPkgWiz2A.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/app/SnapinIds.h"
#include "console/controls/ConsoleIcons.h"
#include "console/controls/FileDialog.h"
#include "console/controls/MessageBoxes.h"
#include "console/packages/PackageFileCheck.h"
#include "console/packages/SheetSWPkgWiz.h"
#include "console/util/system/RegistrySettings.h"
#include "console/util/system/WinEx.h"
#include "platform/text/format.h"
#include "platform/ui/control_id.h"

namespace quillane {
namespace {

constexpr const wchar_t* kFileText =
    L"To register a %s software package simply provide the path to the %s Software Package file (.tsp file).  The "
    L".tsp file may be located on a compact disc from the manufacturer of your client or on a local or network "
    L"drive.";
constexpr int kPathChars = 254;
constexpr UINT kBrowseIcon = 336;
// The filter "Software Packages (*.tsp)|*.tsp|All Files (*.*)|*.*||" in Qt's form.
constexpr const char* kPackageFilter = "Software Packages (*.tsp);;All Files (*)";

}  // namespace

CPageSWPkgWiz2A::CPageSWPkgWiz2A(CSheetSWPkgWiz& sheet)
    : PropertyPage(L"", IDD_SWPKGWIZ_FILE), sheet_(sheet), path_(new QLineEdit(this)) {
  setObjectName("swPkgWiz2A");
  // The sheet's source is set to a copied package as soon as this page is constructed.
  sheet_.m_source = kSourceCopyPackage;
  auto* text = new QLabel(QString::fromStdWString(tolmira::text::format(kFileText, kProductName, kProductName)), this);
  text->setObjectName("text");
  text->setWordWrap(true);
  tolmira::ui::SetControlId(text, IDC_SWPKG_FILE_TEXT);

  path_->setObjectName("path");
  path_->setMaxLength(kPathChars);
  tolmira::ui::SetControlId(path_, IDC_SWPKG_FILE_PATH);
  auto* browse = new QPushButton(tr("&..."), this);
  browse->setObjectName("browse");
  browse->setIcon(LoadConsoleIcon(kBrowseIcon));
  tolmira::ui::SetControlId(browse, IDC_SWPKG_FILE_BROWSE);

  // The path field's label; Alt+F reaches the field.
  auto* pathLabel = new QLabel(tr("Package &file:"), this);
  pathLabel->setObjectName("pathLabel");
  pathLabel->setBuddy(path_);
  auto* row = new QHBoxLayout;
  row->addWidget(pathLabel);
  row->addWidget(path_);
  row->addWidget(browse);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(row);
  layout->addStretch();

  connect(path_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

void CPageSWPkgWiz2A::OnSetActive() { UpdateButtons(); }

void CPageSWPkgWiz2A::UpdateButtons() {
  // Only Next is offered, and only when a path is present; Back is never enabled on this page.
  sheet_.SetWizardButtons(path_->text().isEmpty() ? 0 : tolmira::ui::PSWIZB_NEXT);
}

void CPageSWPkgWiz2A::OnBrowse() {
  CWinEx helper(this, kProductName);
  std::wstring folder;
  // The stored folder may be empty; StartFolder takes it as it is.
  helper.GetRegString(kLastSWPkgDir, folder);
  QFileDialog browser(this, QString(), StartFolder(folder), kPackageFilter);
  browser.setFileMode(QFileDialog::ExistingFile);
  browser.setDefaultSuffix("tsp");
  browser.setOption(QFileDialog::DontUseNativeDialog);
  // Cancelling the dialog leaves both the typed path and the stored folder unchanged.
  if (browser.exec() != QDialog::Accepted || browser.selectedFiles().isEmpty()) return;
  const std::wstring chosen = browser.selectedFiles().front().toStdWString();
  // Setting the text fires textChanged, which refreshes the buttons.
  path_->setText(QString::fromStdWString(chosen));
  const std::size_t separator = chosen.find_last_of(L"\\/");
  // Only the folder is stored, so "D:\pkgs\office.tsp" stores "D:\pkgs". A path with no separator
  // leaves the setting unchanged.
  if (separator != std::wstring::npos) helper.SetRegString(kLastSWPkgDir, chosen.substr(0, separator));
}

int CPageSWPkgWiz2A::OnWizardNext() {
  const std::wstring path = path_->text().toStdWString();
  // The field is read again on every Next, so an edited path is checked afresh.
  const PackageFileReading reading = ReadPackageFile(path);
  if (!reading.refusal.empty()) {
    MsgBoxCString(reading.refusal, this, kBoxWarning);
    return tolmira::ui::kWizardStay;
  }
  // The sheet is written only when the file is accepted, so a refused file leaves the earlier
  // values in place.
  sheet_.m_packageFilePath = path;
  sheet_.m_packageName = reading.version.name;
  sheet_.m_packageDescription = reading.version.description;
  return IDD_SWPKGWIZ_NAME;
}

}  // namespace quillane
