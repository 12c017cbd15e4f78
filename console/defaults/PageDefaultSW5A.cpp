/*
 * Shows fixed notes about copying the image and packages to remote repositories by hand; nothing
 * is entered on this page. Next makes this page the summary's Back target. Back returns to the
 * page that the previous page stored in m_nRemoteBackPage: the groups page, the small-flash page
 * or the overwrite page.
 */
#include "console/defaults/PageDefaultSW5A.h"

#include <QVBoxLayout>

#include "console/controls/NoteLabel.h"
#include "console/defaults/SheetDefaultSW.h"

namespace quillane {
namespace {

constexpr const wchar_t* kNotes[] = {
    L"Clients that are served by a remote software repository receive their default image and default software "
    L"packages from that repository.",
    L"The default image and default software packages are stored in the master software repository.",
    L"THIS MUST BE DONE MANUALLY by copying the software packages (.tsp file and folder) to the remote software "
    L"repository from the master repository.  If this is not done, then the Default Client Configuration will fail.",
    L"Repositories that are kept synchronised with the master repository receive the packages by their "
    L"synchronisation.",
};

}  // namespace

CPageDefaultSW5A::CPageDefaultSW5A() : PropertyPage(kDefaultSWCaption, IDD_DEFSW_REMOTE) {
  setObjectName("CPageDefaultSW5A");
  auto* layout = new QVBoxLayout(this);
  // One note label per entry, in array order.
  for (const wchar_t* note : kNotes) layout->addWidget(MakeNoteLabel(note, this));
  layout->addStretch();
}

void CPageDefaultSW5A::OnSetActive() {
  Sheet()->SetWizardButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT);
}

int CPageDefaultSW5A::OnWizardNext() {
  DefaultSWSheet(*this)->m_nSummaryBackPage = IDD_DEFSW_REMOTE;
  return tolmira::ui::kWizardAdjacentPage;
}

// Back goes wherever the page that routed here asked for, so the same page can follow three
// different ones.
int CPageDefaultSW5A::OnWizardBack() { return DefaultSWSheet(*this)->m_nRemoteBackPage; }

}  // namespace quillane
