#pragma once
// The remote repository page (368): shown when some chosen clients are
// served by remote software repositories. On activation it checks,
// repository by repository, that the package there is the MASTER's; when
// some are stale it offers "Copy", which copies the package to them. The
// administrator may also go on without synchronising, after a question.
#include <QTimer>
#include <string>

#include "console/distribution/pages/DistWizPage.h"
#include "dbserver/operations/Records.h"
#include "platform/base/win_types.h"

class QGroupBox;
class QPushButton;

namespace quillane {
class CMacProgressCtrl;
}

namespace quillane::distribution {

class CPageSWDistWiz4A : public CDistWizPage {
 public:
  explicit CPageSWDistWiz4A(CSheetSWDistWiz& sheet);

  void OnSetActive() override;
  int OnWizardNext() override;
  int OnWizardBack() override;
  bool OnQueryCancel() override;

  // The progress the synchronisation reports.
  void SetRepositoryText(const std::wstring& text);
  void SetFileText(const std::wstring& text);
  void SetRepositoryBar(int position, int range);
  void SetFileBar(int position, int range);

  // Set by Back, and by Cancel during a synchronisation; stops the work.
  static bool s_cancelled;

 private:
  // The MASTER side of every check and the package's file name.
  struct SyncSource {
    std::wstring path;
    std::wstring user;
    std::wstring password;
    std::wstring packageFile;
  };
  // False, after its warning, when the console lacks part of the MASTER's login.
  bool ReadSyncSource(SyncSource& source);
  // Checks the package in one remote repository (PackageSyncContainer::Sync).
  int CheckRepository(const SWREPINFO& repository, const SyncSource& source);
  void Verify();
  void CopyPackage();
  // Step 6 of the verification: the repository could not be checked.
  void AskAfterFailedCheck(const std::wstring& packageFile, const std::wstring& repositoryName,
                           const std::wstring& repositoryPath, const std::wstring& repositoryUser);
  // A failed copy of `repositoryPath`: whether to go on without it.
  void AskAfterFailedCopy(LONG code, const std::wstring& repositoryPath);
  void ShowExplanation(const std::wstring& text);
  void SetBox(const wchar_t* text);
  void ShowCopyButton();
  void FlashCopyButton();
  static void SetBar(CMacProgressCtrl& bar, int position, int range, int& lastRange);

  QLabel* m_topText;
  QGroupBox* m_box;
  QLabel* m_repositoryText;
  QLabel* m_fileText;
  CMacProgressCtrl* m_repositoryBar;
  CMacProgressCtrl* m_fileBar;
  QLabel* m_explanation;
  QPushButton* m_copy;
  QTimer m_timer;
  int m_fileRange = -1;
  int m_repositoryRange = -1;
  bool m_showingFirstIcon = true;
};

}  // namespace quillane::distribution
