#pragma once
// The Select Wizard dialog (276): the console's wizards by manager, one of
// which the administrator starts.
#include <QDialog>
#include <optional>

#include "console/controls/ScopeImages.h"

class CComponentData;
class QTreeWidget;

namespace quillane {

inline constexpr int IDD_RUN_WIZARD = 276;
inline constexpr int IDC_WIZARD_TREE = 248;

enum class ConsoleWizard { database, view, softwarePackage, softwareDistribution, report, defaultConfiguration };

class CDlgRunWiz : public QDialog {
 public:
  explicit CDlgRunWiz(CComponentData* scope, QWidget* parent = nullptr);

  // Runs the dialog; after OK on a wizard, starts that wizard through the
  // scope pane. IDOK or IDCANCEL.
  int DoModal();
  // The wizard chosen with OK; none before or after Cancel.
  std::optional<ConsoleWizard> Chosen() const { return chosen_; }

 protected:
  // A wizard closes the dialog; a category does nothing; no selection
  // gives a warning.
  void accept() override;

 private:
  CComponentData* scope_;
  ScopeImages images_;
  QTreeWidget* tree_ = nullptr;
  std::optional<ConsoleWizard> chosen_;
};

// Starts the wizard through its entry point on the scope pane.
void StartConsoleWizard(CComponentData& scope, ConsoleWizard wizard);

}  // namespace quillane
