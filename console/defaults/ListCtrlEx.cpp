/*
 * Keeps an ordered two-column table of package names whose last row is a "< None >" placeholder.
 * Picking a package in CDlgSelectSWPkg writes it into that placeholder and appends a fresh
 * placeholder below it. AddSoftwarePackage passes the dialog the values stored by SetContext, so
 * those values are null or empty until SetContext runs. SetPackages loads a stored list and
 * Packages reads the names back without the placeholder. The Delete key or DeleteSelectedPackage
 * removes a row and renumbers the Order column from 1.
 */
#include "console/defaults/ListCtrlEx.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "console/controls/MessageBoxes.h"
#include "console/defaults/DlgSelectSWPkg.h"
#include "console/defaults/SheetDefaultSW.h"

namespace quillane {
namespace {

constexpr int kOrderColumn = 0;
constexpr int kPackageColumn = 1;
constexpr const wchar_t* kNoPackageText =
    L"Please select a valid software package in the list before deleting.\nSelection < None > can not be deleted.";

}  // namespace

CListCtrlEx::CListCtrlEx(QWidget* parent) : QTableWidget(0, 2, parent) {
  setHorizontalHeaderLabels({"Order", "Software Package"});
  setColumnWidth(kOrderColumn, 40);
  setColumnWidth(kPackageColumn, 235);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->hide();
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setStyleSheet("QTableWidget::item:selected { background: rgb(255, 255, 170); color: black; }");
  // Only a double-click in the package column opens the picker; double-clicks on the order column
  // do nothing.
  connect(this, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
    if (column == kPackageColumn) AddSoftwarePackage();
  });
  // A new table starts with a single placeholder numbered 1, so there is already a row to fill.
  AppendRow(L"1", kNoneText);
}

void CListCtrlEx::SetContext(CComponentData* data, DbConnection* db, const DBCONNECTINFO* info,
                             const std::wstring& imageOS, const std::wstring& imageName) {
  data_ = data;
  db_ = db;
  info_ = info;
  imageOS_ = imageOS;
  imageName_ = imageName;
}

void CListCtrlEx::AppendRow(const std::wstring& order, const std::wstring& name) {
  const int row = rowCount();
  insertRow(row);
  auto* orderCell = new QTableWidgetItem(QString::fromStdWString(order));
  orderCell->setTextAlignment(Qt::AlignCenter);
  orderCell->setBackground(palette().button());
  setItem(row, kOrderColumn, orderCell);
  setItem(row, kPackageColumn, new QTableWidgetItem(QString::fromStdWString(name)));
}

void CListCtrlEx::SetPackages(const std::list<DEFSWPKGINFO>& packages) {
  setRowCount(0);
  // Order cells show each record's SEQUENCE as stored, not its row position; only a delete
  // rewrites them through Renumber.
  for (const DEFSWPKGINFO& package : packages) AppendRow(std::to_wstring(package.SEQUENCE), package.SWPKGNAME);
  // The placeholder is numbered one past the package count, so three packages give a placeholder
  // numbered 4.
  AppendRow(std::to_wstring(packages.size() + 1), kNoneText);
}

std::list<std::wstring> CListCtrlEx::Packages() const {
  std::list<std::wstring> names;
  for (int row = 0; row < rowCount(); ++row) {
    const std::wstring name = item(row, kPackageColumn)->text().toStdWString();
    // Every row whose text equals kNoneText is skipped, wherever it sits, so the placeholder never
    // reaches the caller.
    if (name != kNoneText) names.push_back(name);
  }
  return names;
}

bool CListCtrlEx::AddSoftwarePackage() {
  CDlgSelectSWPkg picker(data_, db_, info_, imageOS_, imageName_, this);
  if (picker.exec() != QDialog::Accepted) return false;
  const std::wstring name = picker.ChosenPackage();
  // An empty choice leaves the table untouched; otherwise the choice overwrites the last row,
  // which is the placeholder.
  if (!name.empty()) {
    const int last = rowCount() - 1;
    item(last, kPackageColumn)->setText(QString::fromStdWString(name));
    // rowCount() is read before the insert, so a table of 2 rows gets a new placeholder numbered
    // 3.
    if (name != kNoneText) AppendRow(std::to_wstring(rowCount() + 1), kNoneText);
  }
  // This selects the row above the placeholder, which after an append is the package just added;
  // with a single row it falls back to row 0.
  SelectRow(std::max(0, rowCount() - 2));
  setFocus();
  return true;
}

void CListCtrlEx::DeleteSelectedPackage() {
  const int row = currentRow();
  // The last row is the placeholder and cannot be removed; this check also catches a missing
  // current row and a table of only the placeholder.
  if (rowCount() <= 1 || row < 0 || row >= rowCount() - 1) {
    MsgBoxText(kNoPackageText, this, kBoxWarning);
    return;
  }
  removeRow(row);
  // Renumbering rewrites every row, the placeholder included, as positions 1 to n.
  Renumber();
}

void CListCtrlEx::Renumber() {
  for (int row = 0; row < rowCount(); ++row) item(row, kOrderColumn)->setText(QString::number(row + 1));
}

void CListCtrlEx::SelectRow(int row) {
  clearSelection();
  setCurrentCell(row, kPackageColumn);
  selectRow(row);
}

void CListCtrlEx::keyPressEvent(QKeyEvent* event) {
  // Delete is consumed here; every other key goes to the table's own handling.
  if (event->key() == Qt::Key_Delete) {
    DeleteSelectedPackage();
    return;
  }
  QTableWidget::keyPressEvent(event);
}

}  // namespace quillane
