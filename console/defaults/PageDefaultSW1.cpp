/*
 * Offers the packages of the category "Images" as choices for the default image. On Next it stores
 * the chosen package's script path and name in the sheet, then asks the sheet to read the image
 * details. When a stored configuration is being edited, the combo box starts on the first package
 * whose name begins with the stored image name, ignoring case. With no images it disables the
 * combo box, shows a note and turns off the wizard buttons. m_packages keeps the records in
 * combo-box order, so a combo index maps straight back to its record.
 */
#include "console/defaults/PageDefaultSW1.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/backslashes.h"
#include "console/controls/MessageBoxes.h"
#include "console/controls/NoteLabel.h"
#include "console/defaults/SheetDefaultSW.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "platform/ui/control_id.h"

namespace quillane {
namespace {

constexpr const wchar_t* kPurposeText =
    L"A Default Client Configuration prevents changes to the operating system, software, and settings on a "
    L"client.  If a change in a client’s configuration is detected, the client is automatically re-imaged to this "
    L"default client configuration.";
constexpr const wchar_t* kNoImagesText =
    L"There are no images available to use as the default image.  Please exit this wizard and run the Software "
    L"Package Wizard to add image(s) to the software repository.";
constexpr const wchar_t* kImagesCategory = L"Images";

}  // namespace

CPageDefaultSW1::CPageDefaultSW1() : PropertyPage(kDefaultSWCaption, IDD_DEFSW_IMAGE) {
  setObjectName("CPageDefaultSW1");
  auto* purpose = new QLabel(QString::fromWCharArray(kPurposeText), this);
  purpose->setWordWrap(true);
  m_images = new QComboBox(this);
  m_images->setObjectName("image");
  m_note = MakeNoteLabel(kNoImagesText, this);
  m_note->setObjectName("noImages");
  m_note->hide();
  auto* fields = new QFormLayout;
  fields->addRow("Default &Image:", m_images);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(purpose);
  layout->addLayout(fields);
  layout->addStretch();
  layout->addWidget(m_note);
}

void CPageDefaultSW1::OnSetActive() {
  CSheetDefaultSW* sheet = DefaultSWSheet(*this);
  sheet->SetWizardButtons(tolmira::ui::PSWIZB_NEXT);
  IDatabaseComponent* database = sheet->Database();
  // Without a database component the page is left unfilled, and Next then stays here because
  // m_packages is empty.
  if (database == nullptr) return;
  const std::wstring category = kImagesCategory;
  std::list<SWPKGINFO>* packages = nullptr;
  // A failed call or a null list shows the database's last error text and leaves the combo box as
  // it was.
  if (!database->GetPackageList(sheet->m_pDatabase, &category, &packages) || packages == nullptr) {
    MsgBoxText(*database->GetLastErrorText(), this, kBoxWarning);
    return;
  }
  // The records are copied into a vector so that combo index i names m_packages[i].
  m_packages.assign(packages->begin(), packages->end());
  m_images->clear();
  for (const SWPKGINFO& package : m_packages) m_images->addItem(QString::fromStdWString(package.SWPKGNAM));
  if (m_packages.empty()) {
    m_images->addItem("None Available");
    m_images->setEnabled(false);
    m_note->show();
    // Nothing can be built: every button is off, and the window's close
    // button (or Escape) leaves the wizard as the note asks.
    sheet->SetWizardButtons(0);
    for (const int id : {tolmira::ui::IDCANCEL_BUTTON, tolmira::ui::IDHELP_BUTTON}) {
      tolmira::ui::FindControl(sheet, id)->setEnabled(false);
    }
    return;
  }
  if (const DEFIMAGEINFO* edited = sheet->EditedConfiguration()) {
    for (std::size_t i = 0; i < m_packages.size(); ++i) {
      if (BeginsWithNoCase(m_packages[i].SWPKGNAM, edited->IMAGENAME)) {
        m_images->setCurrentIndex(static_cast<int>(i));
        break;
      }
    }
  }
}

int CPageDefaultSW1::OnWizardNext() {
  CSheetDefaultSW* sheet = DefaultSWSheet(*this);
  const int chosen = m_images->currentIndex();
  // A missing selection, or an index beyond the records such as the "None Available" entry, keeps
  // the wizard on this page.
  if (chosen < 0 || chosen >= static_cast<int>(m_packages.size())) return tolmira::ui::kWizardStay;
  const SWPKGINFO& package = m_packages[static_cast<std::size_t>(chosen)];
  // The image path is the master repository path run through WithTrailingBackslash, followed by
  // the package's SCRIPTFILE.
  sheet->m_strImagePath =
      WithTrailingBackslash(tolmira::text::field_view(sheet->m_connectInfo.szMasterRepPath)) + package.SCRIPTFILE;
  sheet->m_strImageName = package.SWPKGNAM;
  // The wizard moves on only when ReadImageInfo succeeds; a failure keeps this page.
  return sheet->ReadImageInfo() ? tolmira::ui::kWizardAdjacentPage : tolmira::ui::kWizardStay;
}

}  // namespace quillane
