#pragma once
// The summary page (351) and its Create step: one pending update per client
// for the package, then per settings choice one more (a package of the
// settings category, or a temporary package that gives the client its own
// settings back). A client gets all of its updates or none: they go to the
// database server a batch of clients at a time. Create runs once; then only
// Finish is enabled.
#include <list>
#include <string>
#include <vector>

#include "console/distribution/pages/DistWizPage.h"
#include "console/distribution/DistributionIds.h"
#include "dbserver/com/IDatabaseComponent.h"

class QProgressBar;

namespace quillane::distribution {

struct SettingsLines;
class UpdateBatch;

// The package name of a script file name that ends with exactly ".tsp";
// empty for any other.
std::wstring PackageNameFromScriptFile(const std::wstring& scriptFile);

class CPageSWDistWiz9 : public CDistWizPage {
 public:
  explicit CPageSWDistWiz9(CSheetSWDistWiz& sheet);

  void OnSetActive() override;
  // The Create step; the page stays.
  int OnWizardNext() override;
  // Shows the Update Manager; false keeps the wizard open.
  bool OnWizardFinish() override;
  // Ends a running wait for settings files.
  void OnCancel() override;

  // Statuses of the settings retrieval.
  static constexpr int kStatusCancelled = 0;
  static constexpr int kStatusTimedOut = 3;
  static constexpr int kStatusNotMade = 4;
  static constexpr int kStatusNotQueued = 5;

 private:
  // A settings file the temporary package waits for.
  struct ExpectedFile {
    std::wstring path;
    bool found = false;
  };
  // How one client's scheduling ended.
  enum class ClientResult { done, failed, endRun };

  // CreateDistribution.cpp
  struct BatchedClient;
  struct CreateRun;
  void Create();
  // The client's updates, its temporary settings package made first when a
  // choice asks for it; a failed client's package is removed again.
  ClientResult PrepareClient(const CLIENTINFO& client, unsigned step, int& status, std::list<tag_UPDATEINFO>& updates,
                             std::wstring& settingsScript);
  // The package each client gets first: the image's copy when one was made.
  std::wstring MainPackageName() const;
  // The settings-category packages the choices ask for; endRun when one is
  // missing or has no name.
  ClientResult AddCategorySettings(const CLIENTINFO& client, std::list<tag_UPDATEINFO>& updates);
  // Writes the batch, shows it on the status line and the bar, and tells
  // each refused client as a refused update is told.
  void SendBatch(UpdateBatch& batch, std::vector<BatchedClient>& batched, CreateRun& run);

  // SettingsPackage.cpp
  bool PreserveClientSettings(const CLIENTINFO& client, std::wstring& name, std::wstring& packageScript,
                              unsigned step, int& status);
  bool CreateSettingsScripts(std::wstring& packageScript, std::wstring& retrievalScript, const CLIENTINFO& client,
                             std::wstring& name);
  bool AddSettings(const SettingsLines& lines, const std::wstring& packageScript, const std::wstring& retrievalScript);
  bool AppendToFile(const std::wstring& path, const std::wstring& text);
  bool WriteNewFile(const std::wstring& path, const std::wstring& text);
  bool WaitForSettingsFiles(const CLIENTINFO& client, const std::wstring& retrievalScript, unsigned step,
                            int& status);
  void CleanUpSettingsPackage(const std::wstring& packageScript, const std::wstring& retrievalScript,
                              COMMANDINFO* command);
  void LogSettingsFailure(const CLIENTINFO& client, int status);
  void ReportRetrievalError(const std::wstring& replyFile);
  // An audit-log entry of now and the console user; writing it.
  LOGENTRYINFO NewLogEntry() const;
  void AddLogEntry(LOGENTRYINFO& entry);
  void DeleteWithWarning(const std::wstring& path);
  bool AnyChoiceIs(int choice) const;

  void SetStatusLine(const std::wstring& text);
  void Advance(int step);
  void ShowLastError();
  IDatabaseComponent* Database() const;

  QLabel* m_statusText;
  QProgressBar* m_progress;
  QLabel* m_note;
  bool m_bKeepWaiting = false;
  bool m_bCreated = false;
  std::wstring m_masterPath;
  DbConnection* m_hDatabase = nullptr;
  int m_ICAChoice = kDistributeImageSettings;
  int m_RDPChoice = kDistributeImageSettings;
  int m_networkChoice = kDistributeImageSettings;
  std::vector<ExpectedFile> m_expectedFiles;
};

}  // namespace quillane::distribution
