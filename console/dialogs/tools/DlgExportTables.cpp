/*
 * Builds the Export Default Software Information dialog. It has check boxes for default images,
 * for default software packages, which can be used only while default images is checked, and for
 * software packages chosen in a check tree, plus an export directory. OnInitDialog fills the tree
 * from the database's category and package lists and the directory from the registry. OnOK checks
 * the choices, builds the three file paths and asks once if any chosen file already exists. It
 * then runs each checked export in turn through Export, and a failure is reported and stops the
 * rest.
 */
#include "console/dialogs/tools/DlgExportTables.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <list>

#include "console/controls/FolderDialog.h"
#include "console/controls/MessageBoxes.h"
#include "console/controls/TreeCtrlX.h"
#include "console/scope/ComponentData.h"
#include "console/util/system/RegistrySettings.h"
#include "platform/fs/files/file_ops.h"
#include "platform/fs/paths/path_text.h"
#include "platform/ui/message_box.h"

namespace quillane {

namespace {

constexpr const wchar_t* kNoTable = L"Please select a table to export.";
constexpr const wchar_t* kNoPackage = L"Please select at least one software category or package to export.";
constexpr const wchar_t* kNoDirectory = L"Please provide a directory for the export file(s).";
constexpr const wchar_t* kReplaceFiles =
    L"One or more of the target export files aleady exists.  Do you want to replace the existing file(s)?";
constexpr const wchar_t* kNoDefaultImages = L"There are no default image settings in the database to export.";
constexpr const wchar_t* kNoDefaultPackages =
    L"There are no default software package settings in the database to export.";
// How the database server's text begins when a table has no rows.
constexpr std::wstring_view kNoRecordFound = L"No record found in table";
// Category left out of the tree.
constexpr const wchar_t* kHiddenCategory = L"Hidden";

// Creates a check box owned by parent and named for lookup.
QCheckBox* CheckBox(QWidget* parent, const QString& text, const char* name) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  return box;
}

// The directory ended with a separator: a backslash for a folder in Windows
// form, a slash for a folder of this machine.
std::wstring WithSeparator(std::wstring directory) {
  // A folder that ends in either separator is kept as it is, except a Windows-form one ending in
  // '/', which still gets a backslash; directory.back() needs non-empty text, which OnOK checks
  // before calling this.
  const bool windowsForm = tolmira::fs::is_windows_form(directory);
  if (directory.back() != L'\\' && (windowsForm || directory.back() != L'/')) directory += windowsForm ? L'\\' : L'/';
  return directory;
}

}  // namespace

CDlgExportTables::CDlgExportTables(DbConnection* database, CComponentData* componentData, QWidget* parent)
    : CConsoleDialog(IDD_EXPORT_TABLES, "exportTables", tr("Export Default Software Information"), componentData,
                     kExportHelpTopic, parent),
      m_pDatabaseHandle(database) {
  m_defaultImages = CheckBox(this, tr("&Default Images"), "defaultImages");
  m_defaultPackages = CheckBox(this, tr("Default &Software Packages"), "defaultPackages");
  m_packages = CheckBox(this, tr("Software &Packages"), "packages");
  m_tree = new CTreeCtrlX(this);
  m_tree->setObjectName("tree");
  m_directory = new QLineEdit(this);
  m_directory->setObjectName("directory");
  auto* directoryLabel = new QLabel(tr("Export &Directory:"), this);
  directoryLabel->setBuddy(m_directory);
  QPushButton* browse = MakeBrowseButton(this, "browse");

  // Default images controls whether default packages can be used; software packages enables the
  // tree.
  connect(m_defaultImages, &QCheckBox::clicked, this, [this] { OnDefaultImagesClicked(); });
  connect(m_packages, &QCheckBox::clicked, this, [this] { m_tree->setEnabled(m_packages->isChecked()); });
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });

  auto* indented = new QHBoxLayout;
  indented->addSpacing(20);
  indented->addWidget(m_defaultPackages);
  auto* directoryRow = new QHBoxLayout;
  directoryRow->addWidget(directoryLabel);
  directoryRow->addWidget(m_directory, 1);
  directoryRow->addWidget(browse);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_defaultImages);
  layout->addLayout(indented);
  layout->addWidget(m_packages);
  layout->addWidget(m_tree);
  layout->addLayout(directoryRow);
  AddButtonRow(layout);
}

bool CDlgExportTables::OnInitDialog() {
  IDatabaseComponent* database = m_pComponentData != nullptr ? m_pComponentData->Database() : nullptr;
  if (database == nullptr || m_pDatabaseHandle == nullptr) {
    MsgBoxText(kNullPointerText, this, kBoxError);
    return false;
  }
  // Both dependent controls start disabled to match their unchecked parents.
  m_defaultPackages->setEnabled(false);
  m_tree->setEnabled(false);
  FillTree(*database);
  std::wstring directory;
  // The last export directory fills the field when it is stored.
  if (RegQueryString(tolmira::registry::HKEY_LOCAL_MACHINE, kProductKey, kLastExportDir, directory)) {
    m_directory->setText(QString::fromStdWString(directory));
  }
  return true;
}

// Adds one unchecked top-level item for each category with at least one package, with each package
// as an unchecked child; the hidden category and empty categories are left out. A failed list read
// shows the error and leaves the tree as filled so far.
void CDlgExportTables::FillTree(IDatabaseComponent& database) {
  std::list<SWCATINFO>* read = nullptr;
  if (!database.GetSWCategoryList(m_pDatabaseHandle, &read) || read == nullptr) {
    MsgBoxCString(*database.GetLastErrorText(), this, kBoxWarning);
    return;
  }
  // The server refills its lists at the next call.
  const std::list<SWCATINFO> categories = *read;
  // Iterates the copy so that GetPackageList can be called inside the loop without losing the
  // categories.
  for (const SWCATINFO& category : categories) {
    if (category.SWPKGCAT == kHiddenCategory) continue;
    std::list<SWPKGINFO>* packages = nullptr;
    if (!database.GetPackageList(m_pDatabaseHandle, &category.SWPKGCAT, &packages) || packages == nullptr) {
      MsgBoxCString(*database.GetLastErrorText(), this, kBoxWarning);
      return;
    }
    if (packages->empty()) continue;
    auto* item = new QTreeWidgetItem(m_tree, QStringList(QString::fromStdWString(category.SWPKGCAT)));
    CTreeCtrlX::SetState(item, CTreeCtrlX::kUnchecked);
    for (const SWPKGINFO& package : *packages) {
      auto* child = new QTreeWidgetItem(item, QStringList(QString::fromStdWString(package.SWPKGNAM)));
      CTreeCtrlX::SetState(child, CTreeCtrlX::kUnchecked);
    }
  }
}

// Unchecking default images also unchecks default packages, so default packages can be checked
// only together with default images.
void CDlgExportTables::OnDefaultImagesClicked() {
  const bool checked = m_defaultImages->isChecked();
  if (!checked) m_defaultPackages->setChecked(false);
  m_defaultPackages->setEnabled(checked);
}

void CDlgExportTables::OnBrowse() {
  // Opens at the folder in the field; a cancelled choice leaves the field as it was.
  CFolderDialog dialog(m_directory->text(), BIF_RETURNONLYFSDIRS, this);
  if (dialog.DoModal() == tolmira::ui::IDOK) m_directory->setText(dialog.GetFolderPath());
}

// Returns true when written is true. Otherwise, if emptyText is given and the last error starts
// with the server's no-record text, it shows emptyText and unchecks box, and for default images it
// also unchecks and disables default packages. Any other error is shown as the server's own text.
// The package export passes null for both, so it always shows the server's text.
bool CDlgExportTables::Export(bool written, const wchar_t* emptyText, QCheckBox* box) {
  if (written) return true;
  const std::wstring& error = *m_pComponentData->Database()->GetLastErrorText();
  if (emptyText != nullptr && error.starts_with(kNoRecordFound)) {
    MsgBoxText(emptyText, this, kBoxWarning);
    box->setChecked(false);
    if (box == m_defaultImages) OnDefaultImagesClicked();
  } else {
    MsgBoxCString(error, this, kBoxWarning);
  }
  return false;
}

void CDlgExportTables::OnOK() {
  if (!m_defaultImages->isChecked() && !m_packages->isChecked()) {
    MsgBoxText(kNoTable, this, kBoxWarning);
    return;
  }
  std::list<std::wstring> packages;
  if (m_packages->isChecked()) {
    QStringList checked;
    // The names come from the checked items of the tree; with none checked OK is refused.
    m_tree->GetCheckedChildItems(checked);
    for (const QString& name : checked) packages.push_back(name.toStdWString());
    if (packages.empty()) {
      MsgBoxText(kNoPackage, this, kBoxWarning);
      return;
    }
  }
  if (m_directory->text().isEmpty()) {
    MsgBoxText(kNoDirectory, this, kBoxWarning);
    m_directory->setFocus();
    return;
  }
  const std::wstring directory = WithSeparator(m_directory->text().toStdWString());
  const std::wstring defImages = directory + kDefImageFile;
  const std::wstring defPackages = directory + kDefSWPkgFile;
  const std::wstring chosenPackages = directory + kSWPkgFile;

  // Only the files of checked exports are tested, and one answer covers all of them; No leaves the
  // dialog open.
  const bool anyExists = (m_defaultImages->isChecked() && tolmira::fs::file_exists(defImages)) ||
                         (m_defaultPackages->isChecked() && tolmira::fs::file_exists(defPackages)) ||
                         (m_packages->isChecked() && tolmira::fs::file_exists(chosenPackages));
  if (anyExists && !MsgBoxYesNo(kReplaceFiles, this)) return;

  // In this order; a failure keeps what was written and stops the rest.
  IDatabaseComponent& database = *m_pComponentData->Database();
  // Default images goes first, so a no-rows failure there also clears default packages through
  // OnDefaultImagesClicked before stopping.
  if (m_defaultImages->isChecked() &&
      !Export(database.ExportDefImages(m_pDatabaseHandle, &defImages), kNoDefaultImages, m_defaultImages)) {
    return;
  }
  if (m_defaultPackages->isChecked() &&
      !Export(database.ExportDefSWPkgs(m_pDatabaseHandle, &defPackages), kNoDefaultPackages, m_defaultPackages)) {
    return;
  }
  // The chosen packages are passed as the list of names taken from the tree.
  if (m_packages->isChecked() &&
      !Export(database.ExportPackages(m_pDatabaseHandle, &chosenPackages, &packages), nullptr, nullptr)) {
    return;
  }
  // Reached only when every checked export has succeeded.
  accept();
}

}  // namespace quillane
