/*
 * Lets the user pick a software package from a category and checks that the package targets the
 * same operating system as the image the dialog was given. The constructor fills the group box
 * with the categories, skipping Images and Hidden, and each change of group refills the package
 * list through FillPackageList. accept connects to the share of the MASTER repository path from
 * the connection record, reads the package file's target operating system and disconnects. It
 * closes only when that system equals imageOS_, except for the none row, which is accepted without
 * any check.
 */
#include "console/defaults/DlgSelectSWPkg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/backslashes.h"
#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/defaults/SheetDefaultSW.h"
#include "console/dialogs/DialogParts.h"
#include "console/scope/ComponentData.h"
#include "console/util/files/SharePath.h"
#include "console/util/system/WinEx.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

using tolmira::text::field_view;
using tolmira::text::format;

namespace quillane {
namespace {

constexpr UINT kRepositoryConnectMessage = 1249;
constexpr const wchar_t* kNoOSText = L"The target operating system for software package %s could not be determined.";
constexpr const wchar_t* kOtherOSText =
    L"The target operating system for this software package (%s) does not match the operating system (%s) for the "
    L"image you have selected (%s).";
// The images of a category, a package and the row of an empty category.
constexpr int kCategoryImage = 2;
constexpr int kPackageImage = 34;
constexpr int kNoPackageImage = 35;

}  // namespace

CDlgSelectSWPkg::CDlgSelectSWPkg(CComponentData* data, DbConnection* db, const DBCONNECTINFO* info,
                                 std::wstring imageOS, std::wstring imageName, QWidget* parent)
    : QDialog(parent),
      data_(data),
      db_(db),
      info_(info),
      imageOS_(std::move(imageOS)),
      imageName_(std::move(imageName)) {
  setObjectName("CDlgSelectSWPkg");
  setWindowTitle("Select Software Package");
  groups_ = new QComboBox(this);
  groups_->setObjectName("group");
  groups_->setMaxVisibleItems(30);
  packages_ = new QListWidget(this);
  packages_->setObjectName("packages");
  auto* buttons = MakeDialogButtons(this, nullptr, nullptr);
  auto* fields = new QFormLayout;
  fields->addRow("&Group:", groups_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(packages_, 1);
  layout->addLayout(buttons);
  resize(300, 360);

  if (IDatabaseComponent* database = Database()) {
    std::list<SWCATINFO>* categories = nullptr;
    if (!database->GetSWCategoryList(db_, &categories) || categories == nullptr) {
      MsgBoxText(*database->GetLastErrorText(), this, kBoxWarning);
    } else {
      for (const SWCATINFO& category : *categories) {
        if (category.SWPKGCAT == L"Images" || category.SWPKGCAT == L"Hidden") continue;
        // An empty or failed category list leaves the combo empty, and FillPackageList then shows
        // no rows at all.
        groups_->addItem(images_.Icon(kCategoryImage), QString::fromStdWString(category.SWPKGCAT));
      }
    }
  }
  // Connecting after the combo is filled keeps the first addItem, which changes the current index,
  // from filling the list during construction. The direct call below fills it once.
  connect(groups_, &QComboBox::currentIndexChanged, this, [this] { FillPackageList(); });
  FillPackageList();
}

IDatabaseComponent* CDlgSelectSWPkg::Database() const { return data_ != nullptr ? data_->Database() : nullptr; }

void CDlgSelectSWPkg::FillPackageList() {
  packages_->clear();
  IDatabaseComponent* database = Database();
  if (database == nullptr || groups_->count() == 0) return;
  const std::wstring category = groups_->currentText().toStdWString();
  std::list<SWPKGINFO>* packages = nullptr;
  if (!database->GetPackageList(db_, &category, &packages) || packages == nullptr) {
    MsgBoxText(*database->GetLastErrorText(), this, kBoxWarning);
    return;
  }
  for (const SWPKGINFO& package : *packages) {
    packages_->addItem(new QListWidgetItem(images_.Icon(kPackageImage), QString::fromStdWString(package.SWPKGNAM)));
  }
  // An empty category gets a single none row, so there is always a row to select. accept treats
  // that row as a choice of no package.
  if (packages->empty()) {
    packages_->addItem(new QListWidgetItem(images_.Icon(kNoPackageImage), QString::fromWCharArray(kNoneText)));
  }
  // Selecting the first row means accept finds a selection without the user clicking one.
  packages_->setCurrentRow(0);
}

void CDlgSelectSWPkg::accept() {
  const QList<QListWidgetItem*> selected = packages_->selectedItems();
  if (selected.isEmpty()) return;
  // chosen_ is set before the checks below, so it keeps the name even when a check then keeps the
  // dialog open.
  chosen_ = selected.front()->text().toStdWString();
  // Choosing none needs no repository access and is accepted at once.
  if (chosen_ == kNoneText) {
    QDialog::accept();
    return;
  }
  const std::wstring masterPath(field_view(info_->szMasterRepPath));
  // The package file is the package name plus .tsp in the repository directory.
  const std::wstring file = WithTrailingBackslash(masterPath) + chosen_ + L".tsp";
  std::wstring packageOS;
  {
    CWinEx win(this, kProductName);
    std::wstring share = ShareOfPath(masterPath);
    if (!win.ConnectShare(share, field_view(info_->szMasterRepUser), field_view(info_->szMasterRepPassword),
                          kRepositoryConnectMessage)) {
      // A failed connect leaves the dialog open; nothing is shown from here.
      return;
    }
    packageOS = win.GetPackageOS(tolmira::fs::PathText(file), L"NW");
    // The share is disconnected inside the block, before either check below can return, so no path
    // leaves it connected.
    win.DisconnectShare(share, true);
  }
  // An empty result means the package's operating system could not be read from its file.
  if (packageOS.empty()) {
    MsgBoxText(format(kNoOSText, file), this, kBoxWarning);
    return;
  }
  // The package and image systems must match as exact strings.
  if (packageOS != imageOS_) {
    MsgBoxText(format(kOtherOSText, packageOS, imageOS_, imageName_), this, kBoxWarning);
    return;
  }
  QDialog::accept();
}

}  // namespace quillane
