/*
 * Builds the client sheet's three list pages, each filling its list once, when its OnInitPage
 * runs. The information page turns the sheet's client record into label and value rows. The
 * packages and log pages share CSortedListPage, which gives rows an icon from the scope image
 * strip and sorts them by a header click. Those two pages look up their rows in the database by
 * the client's MAC address, and a failed lookup shows the database's last error text as a warning
 * and leaves the list empty.
 */
#include "console/dialogs/sheet/ClientPropertyPages.h"

#include <QHeaderView>
#include <list>

#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/controls/VendorList.h"
#include "console/dialogs/DialogParts.h"
#include "console/dialogs/sheet/SheetClientProperties.h"
#include "console/scope/ComponentData.h"
#include "console/scope/populate/ColumnTexts.h"
#include "console/util/text/ListSort.h"
#include "platform/text/format.h"
#include "platform/ui/control_id.h"

namespace quillane {
namespace {

// Indexes into the scope image strip: an active or inactive package, and a log entry whose ERRCODE
// is zero (succeeded) or not (failed).
constexpr int kActivePackageImage = 34;
constexpr int kInactivePackageImage = 35;
constexpr int kSucceededImage = 43;
constexpr int kFailedImage = 39;

// The list is parented to the page, so Qt deletes it with the page. Qt's own sorting stays off
// because OnColumnClick orders the rows through SortListItems.
QTreeWidget* MakeList(QWidget* page) {
  auto* list = new QTreeWidget(page);
  list->setObjectName("list");
  tolmira::ui::SetControlId(list, IDC_CLIENT_LIST);
  list->setRootIsDecorated(false);
  list->setSortingEnabled(false);
  return list;
}

// Labels are set first because setHeaderLabels creates the columns that the widths are then
// applied to, in the same order: with {{"Name", 120}, {"Description", 120}}, column 0 and column 1
// both get 120.
void SetColumns(QTreeWidget* list, std::initializer_list<std::pair<const char*, int>> columns) {
  QStringList labels;
  for (const auto& column : columns) labels.append(QObject::tr(column.first));
  list->setHeaderLabels(labels);
  int index = 0;
  for (const auto& column : columns) list->setColumnWidth(index++, column.second);
}

QString Text(const std::wstring& text) { return QString::fromStdWString(text); }

// Needs a non-null database; callers reach it only after RequireDatabase returned one.
void WarnLastError(IDatabaseComponent* database) { MsgBoxCString(*database->GetLastErrorText(), nullptr, kBoxWarning); }

}  // namespace

CPageClientProperties1::CPageClientProperties1(CSheetClientProperties* sheet)
    : CClientPropertyPage(sheet, 178, L"Client Information"), list_(MakeList(this)) {
  // The style sheet draws a bottom and a right border on each item, so the two columns read as a
  // grid.
  list_->setStyleSheet("QTreeWidget::item { border-bottom: 1px solid palette(mid); border-right: 1px solid palette(mid); }");
  SetColumns(list_, {{"Parameter", 100}, {"Value", 212}});
  SetPageControl(list_);
}

void CPageClientProperties1::OnInitPage() {
  const CLIENTINFO* record = RequireClient();
  if (record == nullptr) return;
  const CLIENTINFO& client = *record;
  // Rows appear in this order. Flash size and memory are printed as decimal integers, and the
  // client ID is shown by its vendor name.
  const std::pair<std::wstring, std::wstring> rows[] = {
      {L"Name", client.CLNAME},
      {L"I.P. Address", client.IPADDR},
      {L"Subnet", client.SUBNET},
      {L"MAC Address", client.CLMACADD},
      {L"O.S.", client.OS},
      {L"Image Number", client.IMAGE},
      {L"ICA Client", client.ICAVERSION},
      {L"RDP Client", client.RDPVERSION},
      {tolmira::text::format(L"%s Agent", kProductName), client.AGENTVERSION},
      {L"Flash Size", tolmira::text::format(L"%i", client.FLASHSZ)},
      {L"Memory", tolmira::text::format(L"%i", client.MEM)},
      {L"Taskbar", client.TASKBARVERSION},
      {L"I.P. Stack", client.IPSTACKVERSION},
      {L"Platform", client.PLATFORM},
      {L"Serial Number", client.SERIALNUM},
      {L"Location", client.LOCATION},
      {L"Contact", client.CONTACT},
      {L"Custom 1", client.CUSTOM1},
      {L"Custom 2", client.CUSTOM2},
      {L"Custom 3", client.CUSTOM3},
      {L"Client ID", GetVendorName(client.CLIENTID)},
  };
  // Each item joins the list through its constructor's parent. Because OnInitPage runs once, the
  // rows are not added twice.
  for (const auto& [label, value] : rows) new QTreeWidgetItem(list_, {Text(label), Text(value)});
}

CSortedListPage::CSortedListPage(CSheetClientProperties* sheet, int templateId, std::wstring_view caption,
                                 std::initializer_list<std::pair<const char*, int>> columns)
    : CClientPropertyPage(sheet, templateId, caption), list_(MakeList(this)) {
  SetColumns(list_, columns);
  list_->header()->setSectionsClickable(true);
  // Clicking a header reorders the rows through OnColumnClick instead of Qt's sorting.
  connect(list_->header(), &QHeaderView::sectionClicked, this, &CSortedListPage::OnColumnClick);
  SetPageControl(list_);
}

void CSortedListPage::AddRow(int image, const QStringList& texts) {
  auto* row = new QTreeWidgetItem(list_, texts);
  // The icon goes in the first column only.
  row->setIcon(0, images_.Icon(image));
}

void CSortedListPage::OnColumnClick(int column) {
  // sortColumn_ starts at -1, so the first click on any column sorts ascending. Clicking column 2
  // twice gives ascending, then descending; clicking column 0 after that gives ascending again.
  ascending_ = column == sortColumn_ ? !ascending_ : true;
  sortColumn_ = column;
  TreeWidgetRows rows(*list_);
  // Sorts the list's rows in place over the index range 0 to RowCount() - 1.
  SortListItems(rows, column, ascending_, 0, rows.RowCount() - 1);
}

CPageClientProperties2::CPageClientProperties2(CSheetClientProperties* sheet)
    : CSortedListPage(sheet, 179, L"Software Packages", {{"Name", 120}, {"Description", 120}, {"Updated", 120}}) {}

void CPageClientProperties2::OnInitPage() {
  const CLIENTINFO* client = RequireClient();
  // The database is asked for only once a client was found, so a missing client raises a single
  // null-pointer box.
  IDatabaseComponent* database = client != nullptr ? RequireDatabase() : nullptr;
  if (database == nullptr) return;
  // The lookup key carries only the client's MAC address.
  CLIENTINFO key;
  key.CLMACADD = client->CLMACADD;
  std::list<SWPKGINFO>* packages = nullptr;
  if (!database->GetClientPackageList(Sheet()->GetDatabaseHandle(), &key, &packages) || packages == nullptr) {
    return WarnLastError(database);
  }
  for (const SWPKGINFO& package : *packages) {
    AddRow(package.ACTIVE ? kActivePackageImage : kInactivePackageImage,
           {Text(package.SWPKGNAM), Text(package.SWPKGDSC), Text(DateColumnText(package.CREATETIME))});
  }
}

CPageClientProperties3::CPageClientProperties3(CSheetClientProperties* sheet)
    : CSortedListPage(sheet, 195, L"Log History",
                      {{"Date", 130}, {"User", 100}, {"Action", 100}, {"Software Package", 100}, {"Status", 200}}) {}

void CPageClientProperties3::OnInitPage() {
  const CLIENTINFO* client = RequireClient();
  IDatabaseComponent* database = client != nullptr ? RequireDatabase() : nullptr;
  if (database == nullptr) return;
  LOGREPORTINFO query;
  // Both times are set to null, and the query names only the client's MAC address.
  query.STARTTIME = tolmira::time::DateTime::null();
  query.ENDTIME = tolmira::time::DateTime::null();
  query.CLMACADD = client->CLMACADD;
  std::list<LOGENTRYINFO>* entries = nullptr;
  if (!database->GetLogEntryList(Sheet()->GetDatabaseHandle(), &query, &entries) || entries == nullptr) {
    return WarnLastError(database);
  }
  // The entries are walked from the end, so the list's last entry becomes the first row.
  for (auto entry = entries->rbegin(); entry != entries->rend(); ++entry) {
    AddRow(entry->ERRCODE == 0 ? kSucceededImage : kFailedImage,
           {Text(DateColumnText(entry->CREATETIME)), Text(entry->USERID), Text(entry->ACTION),
            Text(entry->SWPKGNAM), Text(entry->ERRDESC)});
  }
}

}  // namespace quillane
