/*
 * Shown when stored default configurations already cover the chosen groups. The combo box lists
 * those configurations by image name, and the tree shows the clients assigned to the selected one.
 * UpdateButtons enables Next only while the Overwrite box is checked, so moving past this page
 * needs that box. The choice is stored in the sheet, and Back returns to the page saved in
 * m_nOverwriteBackPage.
 */
#include "console/defaults/PageDefaultSW5.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <iterator>

#include "console/controls/MessageBoxes.h"
#include "console/defaults/SheetDefaultSW.h"

namespace quillane {
namespace {

constexpr const wchar_t* kIntroText =
    L"Default client configurations for the same client groups exist already.  These clients are assigned to them:";
constexpr const wchar_t* kNoClientsText =
    L"An error occured while trying to get a list of clients assigned to the conflicting default image.";

// Each client row's image.
constexpr int kClientImage = 18;

}  // namespace

CPageDefaultSW5::CPageDefaultSW5() : PropertyPage(kDefaultSWCaption, IDD_DEFSW_OVERWRITE) {
  setObjectName("CPageDefaultSW5");
  auto* intro = new QLabel(QString::fromWCharArray(kIntroText), this);
  intro->setWordWrap(true);
  m_matches = new QComboBox(this);
  m_matches->setObjectName("matches");
  m_clients = new QTreeWidget(this);
  m_clients->setObjectName("assignedClients");
  m_clients->setRootIsDecorated(false);
  m_clients->setHeaderLabels({"Name", "Image Number"});
  m_clients->setColumnWidth(0, 110);
  m_clients->setColumnWidth(1, 180);
  m_overwrite = new QCheckBox("&Overwrite the current default configuration for these clients:", this);
  m_overwrite->setObjectName("overwrite");
  connect(m_matches, &QComboBox::currentIndexChanged, this, [this] { FillClients(); });
  connect(m_overwrite, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(m_matches);
  layout->addWidget(m_overwrite);
  layout->addWidget(m_clients, 1);
}

void CPageDefaultSW5::UpdateButtons() {
  // Does nothing while the page has no sheet.
  if (Sheet() == nullptr) return;
  Sheet()->SetWizardButtons(m_overwrite->isChecked() ? tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT
                                                     : tolmira::ui::PSWIZB_BACK);
}

void CPageDefaultSW5::OnSetActive() {
  const CSheetDefaultSW* sheet = DefaultSWSheet(*this);
  // Signals are blocked while the combo box is refilled, so clear and setCurrentIndex do not each
  // trigger FillClients; it runs once, explicitly, below.
  const QSignalBlocker quiet(m_matches);
  m_matches->clear();
  if (sheet->m_pMatches != nullptr) {
    for (const DEFIMAGEINFO& match : *sheet->m_pMatches) m_matches->addItem(QString::fromStdWString(match.IMAGENAME));
  }
  // With no matches the combo box is empty, the index stays -1, and FillClients returns at its
  // range check with an empty tree.
  m_matches->setCurrentIndex(0);
  FillClients();
  UpdateButtons();
}

void CPageDefaultSW5::FillClients() {
  CSheetDefaultSW* sheet = DefaultSWSheet(*this);
  m_clients->clear();
  const int chosen = m_matches->currentIndex();
  // The range check guards against an empty combo box or one that is out of step with the sheet's
  // list.
  if (sheet->m_pMatches == nullptr || chosen < 0 || chosen >= static_cast<int>(sheet->m_pMatches->size())) return;
  IDatabaseComponent* database = sheet->Database();
  if (database == nullptr) return;
  // The matches are reached by walking with std::next, and the range check above keeps the walk
  // inside the list.
  const DEFIMAGEINFO& match = *std::next(sheet->m_pMatches->begin(), chosen);
  std::list<CLIENTIMAGEINFO>* clients = nullptr;
  // Clients are fetched for the selected match together with the sheet's m_image; a failure shows
  // a fixed message instead of the database error.
  if (!database->GetClientImageList(sheet->m_pDatabase, &match, &sheet->m_image, &clients) || clients == nullptr) {
    MsgBoxText(kNoClientsText, this, kBoxWarning);
    return;
  }
  for (const CLIENTIMAGEINFO& client : *clients) {
    auto* row =
        new QTreeWidgetItem(QStringList{QString::fromStdWString(client.CLNAME), QString::fromStdWString(client.IMAGENAME)});
    row->setIcon(0, m_images.Icon(kClientImage));
    m_clients->addTopLevelItem(row);
  }
}

int CPageDefaultSW5::OnWizardNext() {
  CSheetDefaultSW* sheet = DefaultSWSheet(*this);
  // Next is enabled only while the box is checked, so a press of Next records true here.
  sheet->m_bOverwrite = m_overwrite->isChecked();
  // The summary page compares m_nRemoteBackPage with this page to decide whether to show the
  // overwrite line.
  sheet->m_nRemoteBackPage = IDD_DEFSW_OVERWRITE;
  return IDD_DEFSW_REMOTE;
}

int CPageDefaultSW5::OnWizardBack() { return DefaultSWSheet(*this)->m_nOverwriteBackPage; }

}  // namespace quillane
