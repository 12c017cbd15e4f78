/*
 * Builds the final page, with a picture and the ready text, and decides its Back button from the
 * earlier pages that were shown. When neither the repository page nor the subnet page was shown,
 * the user came straight from the server page and only Finish is offered.
 */
#include "console/dbsetup/PageDBWiz9.h"

#include <QHBoxLayout>
#include <QLabel>

#include "console/controls/StaticTransparent.h"
#include "console/dbsetup/SheetDBWiz.h"

namespace quillane {
namespace {

constexpr const wchar_t* kReadyText =
    L"The database is ready to use.\n\n"
    L"New clients are found with the 'Find New Clients' button of the Client Manager.\n\n"
    L"User permissions, subnets and preferences are changed under the Configuration Manager.\n\n"
    L"Click Finish to add the database to the console.";

}  // namespace

CPageDBWiz9::CPageDBWiz9() : PropertyPage(kDBWizCaption, IDD_DBWIZ_FINISH) {
  setObjectName("CPageDBWiz9");
  auto* picture = new CStaticTransparent(this);
  picture->setObjectName("picture");
  picture->SetBitmap(kFinishBitmap);
  auto* text = new QLabel(QString::fromWCharArray(kReadyText), this);
  text->setObjectName("ready");
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(picture, 0, Qt::AlignTop);
  layout->addWidget(text, 1);
}

void CPageDBWiz9::OnSetActive() {
  const CSheetDBWiz* sheet = DBWizSheet(*this);
  // Both flags are set only by the OnSetActive of their own pages.
  const bool straightFromServer = !sheet->m_bRepositoryPageShown && !sheet->m_bSubnetPageShown;
  Sheet()->SetWizardButtons(straightFromServer ? tolmira::ui::PSWIZB_FINISH
                                               : tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_FINISH);
}

int CPageDBWiz9::OnWizardBack() {
  // Back returns to the subnet page when it was shown, otherwise to the repository page.
  return DBWizSheet(*this)->m_bSubnetPageShown ? IDD_DBWIZ_SUBNETS : IDD_DBWIZ_REPOSITORY;
}

}  // namespace quillane
