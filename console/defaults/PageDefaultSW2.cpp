/*
 * Hosts a CListCtrlEx with Add and Delete buttons for the ordered packages that are installed
 * after the default image. Each activation passes the list the sheet's current image OS and name,
 * because the image chosen on the first page may have changed. An edited configuration's stored
 * packages are loaded only on the first activation. Next copies the list's package names into the
 * sheet.
 */
#include "console/defaults/PageDefaultSW2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/controls/MessageBoxes.h"
#include "console/defaults/ListCtrlEx.h"
#include "console/defaults/SheetDefaultSW.h"

namespace quillane {
namespace {

constexpr const wchar_t* kIntroText =
    L"Add the software packages that every client of this configuration receives after the default image, in the "
    L"order in which they are installed.";

}  // namespace

CPageDefaultSW2::CPageDefaultSW2() : PropertyPage(kDefaultSWCaption, IDD_DEFSW_PACKAGES) {
  setObjectName("CPageDefaultSW2");
  auto* intro = new QLabel(QString::fromWCharArray(kIntroText), this);
  intro->setWordWrap(true);
  m_list = new CListCtrlEx(this);
  m_list->setObjectName("packages");
  auto* add = new QPushButton("&Add...", this);
  add->setObjectName("add");
  auto* remove = new QPushButton("&Delete", this);
  remove->setObjectName("delete");
  connect(add, &QPushButton::clicked, this, [this] { m_list->AddSoftwarePackage(); });
  connect(remove, &QPushButton::clicked, this, [this] { m_list->DeleteSelectedPackage(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(add);
  buttons->addWidget(remove);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(m_list, 1);
  layout->addLayout(buttons);
}

void CPageDefaultSW2::OnSetActive() {
  CSheetDefaultSW* sheet = DefaultSWSheet(*this);
  sheet->SetWizardButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT);
  // The context is refreshed on every activation, so the picker always works against the image
  // that is chosen now.
  m_list->SetContext(sheet->m_pData, sheet->m_pDatabase, &sheet->m_connectInfo, sheet->m_strImageOS,
                     sheet->m_strImageName);
  // m_bFilled is set before loading, so a failed or empty load is not retried and the user's edits
  // survive Back and Next.
  if (m_bFilled) return;
  m_bFilled = true;
  const DEFIMAGEINFO* edited = sheet->EditedConfiguration();
  if (edited == nullptr) return;
  IDatabaseComponent* database = sheet->Database();
  if (database == nullptr) return;
  std::list<DEFSWPKGINFO>* packages = nullptr;
  // The stored packages are looked up by the edited configuration's DEFIMGNUM; on failure the list
  // keeps only its placeholder.
  if (!database->GetDefSWPkgList(sheet->m_pDatabase, edited->DEFIMGNUM, &packages) || packages == nullptr) {
    MsgBoxText(*database->GetLastErrorText(), this, kBoxWarning);
    return;
  }
  m_list->SetPackages(*packages);
}

int CPageDefaultSW2::OnWizardNext() {
  // Only the names are kept, in table order; the Order column's numbers are not passed on.
  DefaultSWSheet(*this)->m_packages = m_list->Packages();
  return tolmira::ui::kWizardAdjacentPage;
}

}  // namespace quillane
