/*
 * Shows a read-only summary of the wizard's choices, built from the sheet's fields by
 * DefaultConfigurationSummary. It offers a dialog for the global default software preferences.
 * Finish returns what SaveConfiguration reports, and Back goes to m_nSummaryBackPage.
 */
#include "console/defaults/PageDefaultSW6.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/defaults/DlgEditDefaultSWPrefs.h"
#include "console/defaults/SheetDefaultSW.h"
#include "platform/text/format.h"

using tolmira::text::format;

namespace quillane {
namespace {

// The summary is padded with blank lines up to this many package lines: one package adds two empty
// lines, and three or more add none.
constexpr std::size_t kSummaryPackageLines = 3;

}  // namespace

std::wstring DefaultConfigurationSummary(const CSheetDefaultSW& sheet) {
  std::wstring text = format(L"Default Image: %s\r\nDefault ImageSize: %d\r\nO.S.: %s\r\nDefault Software Packages: ",
                             sheet.m_strImageName, sheet.m_nImageSize, sheet.m_strImageOS);
  // With no packages, the "< None >" text follows the heading on the same line.
  if (sheet.m_packages.empty()) {
    text += std::wstring(kNoneText) + L"\r\n";
  } else {
    text += L"\r\n";
    int position = 0;
    // Packages are numbered from 1 in list order, with no gap for the "< None >" placeholder,
    // which never reaches m_packages.
    for (const std::wstring& package : sheet.m_packages) text += format(L"   %i. %s\r\n", ++position, package);
  }
  text += format(L"%s: %s\r\n%s: %s\r\n%s: %s\r\n", sheet.m_labels[0], sheet.m_groups[0], sheet.m_labels[1],
                 sheet.m_groups[1], sheet.m_labels[2], sheet.m_groups[2]);
  // The overwrite line appears only when the remote page was reached from the overwrite page.
  if (sheet.m_nRemoteBackPage == IDD_DEFSW_OVERWRITE) {
    text += format(L"Overwrite Current Default Software Settings: %s", sheet.m_bOverwrite ? L"YES" : L"NO");
  }
  // The padding counts from the package total, so m_packages.size() of 0 adds three blank lines.
  for (std::size_t line = sheet.m_packages.size(); line < kSummaryPackageLines; ++line) text += L"\r\n";
  return text;
}

CPageDefaultSW6::CPageDefaultSW6() : PropertyPage(kDefaultSWCaption, IDD_DEFSW_SUMMARY) {
  setObjectName("CPageDefaultSW6");
  m_summary = new QPlainTextEdit(this);
  m_summary->setObjectName("summary");
  m_summary->setReadOnly(true);
  QPalette palette = m_summary->palette();
  // The text area takes the window colour as its background, so the read-only summary blends into
  // the page.
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  m_summary->setPalette(palette);
  auto* preferences = new QPushButton("Change the global Default Client Software configuration.", this);
  preferences->setObjectName("preferences");
  connect(preferences, &QPushButton::clicked, this, [this] {
    const CSheetDefaultSW* sheet = DefaultSWSheet(*this);
    CDlgEditDefaultSWPrefs dialog(sheet->m_pDatabase, sheet->m_pData, this);
    dialog.exec();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_summary, 1);
  layout->addWidget(preferences, 0, Qt::AlignLeft);
}

void CPageDefaultSW6::OnSetActive() {
  CSheetDefaultSW* sheet = DefaultSWSheet(*this);
  QString text = QString::fromStdWString(DefaultConfigurationSummary(*sheet));
  // The builder writes \r\n line ends; removing \r leaves plain \n for the text edit.
  m_summary->setPlainText(text.remove(QChar(u'\r')));
  // Each activation scrolls the summary back to its first line.
  m_summary->moveCursor(QTextCursor::Start);
  sheet->SetWizardButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_FINISH);
}

int CPageDefaultSW6::OnWizardBack() { return DefaultSWSheet(*this)->m_nSummaryBackPage; }

bool CPageDefaultSW6::OnWizardFinish() { return DefaultSWSheet(*this)->SaveConfiguration(); }

}  // namespace quillane
