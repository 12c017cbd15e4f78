/*
 * Verifies that the package file in each remote repository matches the MASTER repository's copy,
 * and copies it to those that do not. Verify runs queued after activation and checks each
 * repository through the sheet's sync container, collecting those found different or with nothing
 * pending in m_staleRepositories. The Copy button then runs CopyPackage over that list, checking a
 * repository again when the container has nothing pending for it before calling Retry. Both loops
 * let Qt process events while syncing, so Back or Cancel can arrive mid-loop; they set the static
 * s_cancelled, which each loop reads after every sync call. Next is turned on only after a full
 * match, a complete copy, or the administrator's Yes to continue and copy by hand.
 */
#include "console/distribution/pages/PageSWDistWiz4A.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "console/controls/ConsoleIcons.h"
#include "console/controls/ConsoleStrings.h"
#include "console/controls/MacProgressCtrl.h"
#include "console/controls/MessageBoxes.h"
#include "console/distribution/SheetSWDistWiz.h"
#include "console/scope/ComponentData.h"
#include "console/util/system/PasswordScrambling.h"
#include "console/util/text/ErrorText.h"
#include "platform/text/format.h"
#include "platform/ui/control_id.h"

namespace quillane::distribution {
namespace {

constexpr int IDC_REPOSITORY_TEXT = 372;
constexpr int IDC_FILE_TEXT = 374;
constexpr int IDC_REPOSITORY_BAR = 375;
constexpr int IDC_FILE_BAR = 300;
constexpr int IDC_COPY = 371;
constexpr int IDC_EXPLANATION = 382;
constexpr int IDC_PROGRESS_BOX = 383;
// The two icons the Copy button alternates between while it is visible.
constexpr UINT IDI_COPY_FIRST = 326;
constexpr UINT IDI_COPY_SECOND = 342;
// Period of the flash timer. Each tick swaps the icon, so one full cycle takes two seconds.
constexpr int kFlashMilliseconds = 1000;
// Appended to the package base name to form the file that is synced; a base name Pkg gives
// Pkg.tsp.
constexpr const wchar_t* kPackageExtension = L"tsp";

constexpr const wchar_t* kTopText =
    L"Some of the clients you have selected are located in subnets with remote software repositories.  %s is "
    L"verifying that software package '%s' is in these remote repositories and is the same as the one in the "
    L"MASTER repository.";
constexpr const wchar_t* kNoMasterText =
    L"%s could not retrieve required information about the MASTER software repository.";
constexpr const wchar_t* kVerifiedText = L"The files have been verified.  Please press 'Next' to continue.";
constexpr const wchar_t* kStaleText =
    L"One or more of the remote repositories needs to have its package updated.  Please hit the copy button to the "
    L"left to copy the package to the remote software repositories.";
constexpr const wchar_t* kNotVerifiedText =
    L"The files have not been verified. If you would like to continue without synchronizing the remote software "
    L"repository with the MASTER software repository, then you will have to do this manually.";
constexpr const wchar_t* kCheckFailedQuestion =
    L"%s could not determine the state of the software package '%s' within the software repository '%s'.  Please "
    L"make sure the user '%s' has been added to the share permissions for software repository '%s'.  Also check "
    L"that there are no other connections to '%s'.  This can be done from a command prompt by typing 'net use'.  "
    L"Multiple connections using different user names will cause credentials conflicts.";
constexpr const wchar_t* kManualCopyText =
    L"You may choose to continue scheduling the update now and manually copy the software package from the MASTER "
    L"software repository on \u2018%s\u2019 to the remote software repository located on \u2018%s\u2019.  Note: you "
    L"must copy the software package to the remote repository or the update will not complete successfully.";
constexpr const wchar_t* kContinueQuestion =
    L"Would you like to continue without synchronizing the remote software repository with the MASTER software "
    L"repository? You will have to do this manually.";
constexpr const wchar_t* kCheckRefusedText =
    L"%s failed to synchronize the files. Please make sure login user and password for software repository '%s' "
    L"are correct, and make sure no other connections to '%s'. And try it again.";
constexpr const wchar_t* kSyncStoppedText =
    L"%s failed to synchronize the files. If you would like to continue without synchronizing the remote software "
    L"repository with the MASTER software repository, then you will have to do this manually.";
constexpr const wchar_t* kCopyErrorText = L"An error occured while syncronizing the package: %s";
constexpr const wchar_t* kCopyRefusedText =
    L"%s failed to copy the files. Please make sure the login username and password for remote software repository "
    L"is correct, and make sure there are no other connections to remote software repository.";
constexpr const wchar_t* kCancelQuestion =
    L"You have canceled the package syncronization process.  You may choose to continue scheduling the update now "
    L"and manually copy the software package from the MASTER software repository to the remote software "
    L"repository.  Note: you must copy the software package to the remote repository or the update will not "
    L"complete successfully.";

std::wstring WithoutTrailingBackslash(std::wstring path) {
  if (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

// The path without its last folder name and without a trailing backslash.
std::wstring WithoutLastFolder(const std::wstring& path) {
  const std::wstring trimmed = WithoutTrailingBackslash(path);
  const std::size_t cut = trimmed.rfind(L'\\');
  return cut == std::wstring::npos ? trimmed : trimmed.substr(0, cut);
}

std::wstring ProductName() { return LoadConsoleString(IDS_PRODUCT_NAME); }

// Label filled with the palette's Base colour, so the repository and file names stand on a
// field-like background.
QLabel* WindowColouredText(QWidget* parent, const char* name, int id) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  tolmira::ui::SetControlId(label, id);
  label->setAutoFillBackground(true);
  label->setBackgroundRole(QPalette::Base);
  return label;
}

CMacProgressCtrl* Bar(QWidget* parent, const char* name, int id) {
  auto* bar = new CMacProgressCtrl(parent);
  bar->setObjectName(name);
  tolmira::ui::SetControlId(bar, id);
  return bar;
}

}  // namespace

// Static, so it is shared by every instance of the page. It is set by Back and by a Cancel during
// a sync, and cleared on activation and at the start of each Copy.
bool CPageSWDistWiz4A::s_cancelled = false;

CPageSWDistWiz4A::CPageSWDistWiz4A(CSheetSWDistWiz& sheet) : CDistWizPage(sheet, IDD_SWDISTWIZ4A) {
  setObjectName("pageSWDistWiz4A");
  // Left empty here; OnSetActive fills it with the product and package names on every activation.
  m_topText = AddText(L"", "text", IDC_PAGE_TEXT);

  m_box = new QGroupBox(tr("Verification Progress"), this);
  m_box->setObjectName("progressBox");
  tolmira::ui::SetControlId(m_box, IDC_PROGRESS_BOX);
  auto* grid = new QGridLayout(m_box);
  m_repositoryText = WindowColouredText(m_box, "repositoryText", IDC_REPOSITORY_TEXT);
  m_repositoryBar = Bar(m_box, "repositoryBar", IDC_REPOSITORY_BAR);
  m_fileText = WindowColouredText(m_box, "fileText", IDC_FILE_TEXT);
  m_fileBar = Bar(m_box, "fileBar", IDC_FILE_BAR);
  grid->addWidget(new QLabel(tr("Repository:"), m_box), 0, 0);
  grid->addWidget(m_repositoryText, 0, 1);
  grid->addWidget(m_repositoryBar, 1, 1);
  grid->addWidget(new QLabel(tr("File:"), m_box), 2, 0);
  grid->addWidget(m_fileText, 2, 1);
  grid->addWidget(m_fileBar, 3, 1);
  grid->setColumnStretch(1, 1);
  m_layout->addWidget(m_box);

  auto* row = new QHBoxLayout;
  m_copy = new QPushButton(tr("&Copy"), this);
  m_copy->setObjectName("copy");
  tolmira::ui::SetControlId(m_copy, IDC_COPY);
  m_copy->setIcon(LoadConsoleIcon(IDI_COPY_FIRST));
  m_copy->setIconSize(QSize(16, 16));
  connect(m_copy, &QPushButton::clicked, this, [this] { CopyPackage(); });
  row->addWidget(m_copy);
  m_explanation = new QLabel(this);
  m_explanation->setObjectName("explanation");
  m_explanation->setWordWrap(true);
  tolmira::ui::SetControlId(m_explanation, IDC_EXPLANATION);
  PaintAsNote(*m_explanation);
  row->addWidget(m_explanation, 1);
  m_layout->addLayout(row);
  m_layout->addStretch();

  // The timer runs from activation until Copy, Back or Next stops it.
  m_timer.setInterval(kFlashMilliseconds);
  connect(&m_timer, &QTimer::timeout, this, [this] { FlashCopyButton(); });
  // The pump given to the sync code processes Qt events, which keeps the page repainting and lets
  // Cancel and Back arrive during a sync.
  SetSyncMessagePump([] { QCoreApplication::processEvents(); });
}

void CPageSWDistWiz4A::OnSetActive() {
  m_topText->setText(QString::fromStdWString(tolmira::text::format(
      kTopText, ProductName(), m_sheet.m_pPackageNode != nullptr ? m_sheet.m_pPackageNode->m_szName : L"")));
  // The timer starts now, but FlashCopyButton does nothing until the Copy button is shown.
  m_timer.start();
  // Only Back while verifying. Verify, or the administrator's answer to one of its questions,
  // turns Next on.
  SetButtons(tolmira::ui::PSWIZB_BACK);
  s_cancelled = false;
  // Hides what a previous visit may have left shown.
  m_copy->hide();
  m_explanation->hide();
  // Queued so that the page is shown before the blocking checks start.
  QMetaObject::invokeMethod(this, [this] { Verify(); }, Qt::QueuedConnection);
}

void CPageSWDistWiz4A::SetBox(const wchar_t* text) { m_box->setTitle(QString::fromWCharArray(text)); }

void CPageSWDistWiz4A::ShowExplanation(const std::wstring& text) {
  m_explanation->setText(QString::fromStdWString(text));
  m_explanation->show();
}

void CPageSWDistWiz4A::ShowCopyButton() {
  m_copy->show();
  m_copy->setEnabled(true);
}

// Swaps between the two icons only while the button is visible; m_showingFirstIcon tracks which
// one is shown.
void CPageSWDistWiz4A::FlashCopyButton() {
  if (!m_copy->isVisible()) return;
  m_showingFirstIcon = !m_showingFirstIcon;
  m_copy->setIcon(LoadConsoleIcon(m_showingFirstIcon ? IDI_COPY_FIRST : IDI_COPY_SECOND));
}

// Fails with a warning when the MASTER path, user or password is empty. Otherwise the package file
// name is built from the package base name.
bool CPageSWDistWiz4A::ReadSyncSource(SyncSource& source) {
  source.path = WithoutTrailingBackslash(m_sheet.GetMasterPath());
  source.user = m_sheet.m_pComponentData->MasterRepositoryUser();
  source.password = m_sheet.m_pComponentData->MasterRepositoryPassword();
  if (source.path.empty() || source.user.empty() || source.password.empty()) {
    MsgBoxText(tolmira::text::format(kNoMasterText, ProductName()), this, kBoxWarning);
    return false;
  }
  source.packageFile = m_sheet.GetPackageBaseName() + L"." + kPackageExtension;
  return true;
}

// m_bSyncInProgress brackets the call so that OnQueryCancel knows a sync is running. The
// repository's stored password is unscrambled first, its path loses any trailing backslash, and
// the sync's result code is returned unchanged.
int CPageSWDistWiz4A::CheckRepository(const SWREPINFO& repository, const SyncSource& source) {
  const std::wstring path = WithoutTrailingBackslash(repository.SWREPPATH);
  const std::wstring password = UnscrambleToCString(repository.SWREPPWD);
  m_sheet.m_bSyncInProgress = true;
  const int result = m_sheet.m_syncContainer.Sync(
      repository.SWREPNAME.c_str(), source.path.c_str(), source.user.c_str(), source.password.c_str(), path.c_str(),
      repository.SWREPUSR.c_str(), password.c_str(), source.packageFile.c_str(), &CSheetSWDistWiz::SyncProgress,
      &m_sheet, kSyncModePackage);
  m_sheet.m_bSyncInProgress = false;
  return result;
}

void CPageSWDistWiz4A::Verify() {
  SetBox(L"Verification Progress: Verifying...");
  // Without a list nothing is checked, and the page keeps only Back.
  if (m_sheet.m_pRemoteRepositories == nullptr || m_sheet.m_pRemoteRepositories->empty()) {
    MsgBoxText(tolmira::text::format(kNoRemoteListText, ProductName()), this, kBoxWarning);
    return;
  }
  SyncSource source;
  if (!ReadSyncSource(source)) return;
  // Cleared before checking, so each activation collects stale repositories afresh.
  m_sheet.m_staleRepositories.clear();
  // The check pumps messages, and the client page may fetch a new list
  // meanwhile: it works on its own copy.
  const std::list<SWREPINFO> repositories = *m_sheet.m_pRemoteRepositories;
  for (auto next = repositories.begin(); next != repositories.end(); ++next) {
    const SWREPINFO& repository = *next;
    // MASTER is the source of the comparison, so it is never checked against itself.
    if (repository.SWREPNAME == kMasterRepository) continue;
    const int result = CheckRepository(repository, source);
    // Read after the sync returns, since Cancel or Back may have set it while events were
    // processed.
    if (s_cancelled) {
      // Still on this page (Cancel, then Yes): the repositories left
      // unchecked wait for a Copy the administrator may ask for, which
      // checks them first. Back leaves them.
      for (auto rest = next; m_sheet.ActivePage() == this && rest != repositories.end(); ++rest) {
        if (rest->SWREPNAME != kMasterRepository) m_sheet.m_staleRepositories.push_back(*rest);
      }
      SetBox(L"Verification Process: Incomplete");
      ShowExplanation(kNotVerifiedText);
      return;
    }
    // Both different and nothing-pending results queue the repository for Copy; an identical
    // result queues nothing.
    if (result == kSyncDifferent || result == kSyncNothingPending) m_sheet.m_staleRepositories.push_back(repository);
    // A cancelled check ends the loop at once: later repositories are neither checked nor queued,
    // and the administrator decides how to go on.
    if (result == kSyncCancelled) {
      AskAfterFailedCheck(source.packageFile, repository.SWREPNAME, WithoutTrailingBackslash(repository.SWREPPATH),
                          repository.SWREPUSR);
      return;
    }
  }
  // Fills the repository bar on a 0 to 100 range whatever the sync last set.
  SetRepositoryBar(100, 100);
  SetBox(L"Verification Progress: Complete.");
  if (m_sheet.m_staleRepositories.empty()) {
    ShowExplanation(kVerifiedText);
    SetButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT);
    return;
  }
  // Next stays off until the copy finishes or the administrator chooses to copy by hand.
  ShowCopyButton();
  ShowExplanation(kStaleText);
}

// Joins the check-failure text, the manual-copy text and the continue question into one Yes/No
// box. Yes turns on Back and Next with the not-verified note. No leaves the buttons as they were
// and names the shortened path to check; \\srv\share\pkgs gives \\srv\share.
void CPageSWDistWiz4A::AskAfterFailedCheck(const std::wstring& packageFile, const std::wstring& repositoryName,
                                           const std::wstring& repositoryPath, const std::wstring& repositoryUser) {
  SetBox(L"Verification Process: Incomplete");
  const std::wstring shortened = WithoutLastFolder(repositoryPath);
  const std::wstring question =
      tolmira::text::format(kCheckFailedQuestion, ProductName(), packageFile, repositoryPath, repositoryUser,
                            repositoryPath, shortened) +
      L"\r\n\r\n" + tolmira::text::format(kManualCopyText, m_sheet.GetMasterPath(), repositoryPath) + L"\r\n\r\n" +
      kContinueQuestion;
  if (MsgBoxYesNo(question, this)) {
    ShowExplanation(kNotVerifiedText);
    SetButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT);
    return;
  }
  ShowExplanation(tolmira::text::format(kCheckRefusedText, ProductName(), repositoryName, shortened));
}

// Copies the package to each stale repository in turn and stops at the first failure or cancel.
// All Back and Next are turned on only when every repository ends up identical.
void CPageSWDistWiz4A::CopyPackage() {
  SyncSource source;
  if (!ReadSyncSource(source)) return;
  // The administrator asks for this copy: a Cancel answered earlier with Yes
  // no longer stops it.
  s_cancelled = false;
  // Flashing stops for good on this activation, since nothing here starts the timer again.
  m_timer.stop();
  m_copy->setEnabled(false);
  // All buttons off while copying. Only a complete copy, or a Yes to a failure question, turns
  // Back and Next on again.
  SetButtons(0);
  SetBox(L"Syncronization Progress: Copying...");
  SetRepositoryText(L"");
  SetFileText(L"");
  SetRepositoryBar(0, 100);
  SetFileBar(0, 100);
  WaitCursor wait;
  // The copy pumps messages, and a new check may empty the list meanwhile.
  const std::list<SWREPINFO> stale = m_sheet.m_staleRepositories;
  for (const SWREPINFO& repository : stale) {
    // A repository whose check did not finish, or whose copy was stopped,
    // is checked afresh first.
    if (!m_sheet.m_syncContainer.IsPending(repository.SWREPNAME)) {
      const int checked = CheckRepository(repository, source);
      if (s_cancelled) {
        SetBox(L"Syncronization Progress: Incomplete");
        ShowExplanation(tolmira::text::format(kSyncStoppedText, ProductName()));
        return;
      }
      // Found identical now, so there is nothing to copy to this repository.
      if (checked == kSyncIdentical) continue;
      if (checked == kSyncCancelled) {
        AskAfterFailedCheck(source.packageFile, repository.SWREPNAME,
                            WithoutTrailingBackslash(repository.SWREPPATH), repository.SWREPUSR);
        return;
      }
    }
    // Retry runs inside the same in-progress bracket as a check, so OnQueryCancel treats it as a
    // running sync.
    m_sheet.m_bSyncInProgress = true;
    const int result = m_sheet.m_syncContainer.Retry(repository.SWREPNAME.c_str());
    m_sheet.m_bSyncInProgress = false;
    if (s_cancelled) {
      SetBox(L"Syncronization Progress: Incomplete");
      ShowExplanation(tolmira::text::format(kSyncStoppedText, ProductName()));
      return;
    }
    // Any result other than identical ends the copy, and the stale repositories after this one are
    // not copied.
    if (result != kSyncIdentical) {
      SetBox(L"Syncronization Progress: Incomplete");
      AskAfterFailedCopy(result, WithoutTrailingBackslash(repository.SWREPPATH));
      return;
    }
  }
  // Reached only when every stale repository was identical or copied.
  SetRepositoryBar(100, 100);
  SetBox(L"Syncronization Progress: Complete.");
  SetButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT);
}

// Yes turns on Back and Next, noting that the package must be synchronised by hand. No only
// changes the explanation; the buttons stay as CopyPackage left them.
void CPageSWDistWiz4A::AskAfterFailedCopy(LONG code, const std::wstring& repositoryPath) {
  const std::wstring question = tolmira::text::format(kCopyErrorText, GetErrorText(code)) + L"\r\n" +
                                tolmira::text::format(kManualCopyText, m_sheet.GetMasterPath(), repositoryPath) +
                                L"\r\n\r\n" + kContinueQuestion + L"\n";
  if (MsgBoxYesNo(question, this)) {
    ShowExplanation(tolmira::text::format(kSyncStoppedText, ProductName()));
    SetButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT);
    return;
  }
  ShowExplanation(tolmira::text::format(kCopyRefusedText, ProductName()));
}

// Lets a Verify loop still running under processEvents stop after its current sync call, and stops
// the flashing.
int CPageSWDistWiz4A::OnWizardBack() {
  s_cancelled = true;
  m_timer.stop();
  return IDD_SWDISTWIZ4;
}

// Next always leads to page 8, whatever Verify or Copy found.
int CPageSWDistWiz4A::OnWizardNext() {
  m_timer.stop();
  return IDD_SWDISTWIZ8;
}

// Outside a sync, Cancel goes ahead. During one, s_cancelled is set before asking, so the running
// loop stops after its sync call whatever the answer. No lets the wizard cancel; Yes keeps the
// page with Copy shown and Back and Next on.
bool CPageSWDistWiz4A::OnQueryCancel() {
  if (!m_sheet.m_bSyncInProgress) return true;
  s_cancelled = true;
  if (!MsgBoxYesNo(std::wstring(kCancelQuestion) + L"\r\n\r\n" + kContinueQuestion + L"\n", this)) return true;
  ShowCopyButton();
  SetButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT);
  return false;
}

// Events are processed after each change so the label repaints while a sync is still running.
void CPageSWDistWiz4A::SetRepositoryText(const std::wstring& text) {
  m_repositoryText->setText(QString::fromStdWString(text));
  QCoreApplication::processEvents();
}

void CPageSWDistWiz4A::SetFileText(const std::wstring& text) {
  m_fileText->setText(QString::fromStdWString(text));
  QCoreApplication::processEvents();
}

// Calls setRange only when the range differs from the one stored for that bar in lastRange. For
// example, position 30 of range 100 after an earlier range of 100 only moves the value. Events are
// then processed so the bar repaints mid-sync.
void CPageSWDistWiz4A::SetBar(CMacProgressCtrl& bar, int position, int range, int& lastRange) {
  if (range != lastRange) {
    bar.setRange(0, range);
    lastRange = range;
  }
  bar.setValue(position);
  QCoreApplication::processEvents();
}

void CPageSWDistWiz4A::SetRepositoryBar(int position, int range) {
  SetBar(*m_repositoryBar, position, range, m_repositoryRange);
}

void CPageSWDistWiz4A::SetFileBar(int position, int range) { SetBar(*m_fileBar, position, range, m_fileRange); }

}  // namespace quillane::distribution
