/*
 * Shows a tree of wizard categories, each expanded to list its wizards, for choosing one wizard to
 * run. Only the wizard rows store a ConsoleWizard value, under kWizardRole. OK and a double-click
 * both go through accept, which stores the chosen value and closes the dialog; a category row
 * leaves the dialog open. DoModal starts the chosen wizard through StartConsoleWizard only after
 * the dialog has closed.
 */
#include "console/commands/menu/DlgRunWiz.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <initializer_list>

#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/dialogs/DialogParts.h"
#include "console/scope/ComponentData.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {
namespace {

constexpr const wchar_t* kSelectWizardText = L"Please select a wizard to run.";
constexpr int kWizardImage = 36;
constexpr int kWizardRole = Qt::UserRole;

struct WizardEntry {
  const wchar_t* name;
  ConsoleWizard wizard;
};

struct Category {
  const wchar_t* name;
  // Its image, and the one it shows while selected.
  int image;
  int selectedImage;
  // The wizards listed as children of the category row, in this order.
  std::initializer_list<WizardEntry> wizards;
};

// The category rows in display order; the two numbers are the category's image and its selected
// image in images_.
const Category kCategories[] = {
    {kProductName, 37, 37, {{L"Database Wizard", ConsoleWizard::database}}},
    {L"Client Manager", 6, 7, {{L"View Wizard", ConsoleWizard::view}}},
    {L"Software Manager",
     8,
     8,
     {{L"Software Package Wizard", ConsoleWizard::softwarePackage},
      {L"Software Distribution Wizard", ConsoleWizard::softwareDistribution}}},
    {L"Report Manager", 12, 13, {{L"Report Wizard", ConsoleWizard::report}}},
    {L"Configuration Manager",
     16,
     17,
     {{L"Default Client Configuration Wizard", ConsoleWizard::defaultConfiguration}}},
};

}  // namespace

CDlgRunWiz::CDlgRunWiz(CComponentData* scope, QWidget* parent) : QDialog(parent), scope_(scope) {
  setObjectName("runWizard");
  tolmira::ui::SetControlId(this, IDD_RUN_WIZARD);
  setWindowTitle(tr("Select Wizard"));
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("wizards");
  tolmira::ui::SetControlId(tree_, IDC_WIZARD_TREE);
  tree_->setHeaderHidden(true);
  for (const Category& category : kCategories) {
    auto* item = new QTreeWidgetItem(tree_, {QString::fromWCharArray(category.name)});
    item->setIcon(0, images_.Icon(category.image, category.selectedImage));
    for (const WizardEntry& entry : category.wizards) {
      auto* wizard = new QTreeWidgetItem(item, {QString::fromWCharArray(entry.name)});
      wizard->setIcon(0, images_.Icon(kWizardImage));
      wizard->setData(0, kWizardRole, static_cast<int>(entry.wizard));
    }
    item->setExpanded(true);
  }
  // A double-click is treated as OK, so a double-click on a category row is ignored by accept.
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree_);
  layout->addLayout(MakeDialogButtons(this, scope_, L"select_wizard.htm"));
  resize(360, 320);
}

int CDlgRunWiz::DoModal() {
  if (!CheckDialogObjects(scope_)) return tolmira::ui::IDCANCEL;
  // A failed CheckDialogObjects or a cancel returns IDCANCEL without starting anything. IDOK means
  // a wizard was started, not that it finished.
  if (exec() != QDialog::Accepted || !chosen_) return tolmira::ui::IDCANCEL;
  StartConsoleWizard(*scope_, *chosen_);
  return tolmira::ui::IDOK;
}

void CDlgRunWiz::accept() {
  const QTreeWidgetItem* item = tree_->currentItem();
  // With no row current, a warning is shown and the dialog stays open; a category row, which has
  // no value, keeps it open without a message.
  if (item == nullptr) return MsgBoxText(kSelectWizardText, nullptr, kBoxWarning);
  const QVariant wizard = item->data(0, kWizardRole);
  if (!wizard.isValid()) return;
  chosen_ = static_cast<ConsoleWizard>(wizard.toInt());
  QDialog::accept();
}

// Each ConsoleWizard value maps to one ComponentData command; a value outside the switch does
// nothing.
void StartConsoleWizard(CComponentData& scope, ConsoleWizard wizard) {
  switch (wizard) {
    case ConsoleWizard::database: return scope.RunDatabaseWizard();
    case ConsoleWizard::view: return scope.RunViewWizard();
    case ConsoleWizard::softwarePackage: return scope.OnNewPackage();
    case ConsoleWizard::softwareDistribution: return scope.OnNewUpdate();
    case ConsoleWizard::report: return scope.OnNewReport();
    case ConsoleWizard::defaultConfiguration: return scope.OnNewDefaultConfiguration();
  }
}

}  // namespace quillane
