/*
 * Holds the default configuration wizard's shared state and does its database and repository work;
 * the pages fill the public fields and call the steps. The constructor copies the connection
 * record and adds the seven pages in wizard order. ReadImageInfo connects to the MASTER repository
 * share only while it reads the image size and OS. FindSmallFlashClients builds m_image from those
 * values and the three groups, and FindMatchingConfigurations and SaveConfiguration use that
 * m_image as it stands, so it must run before them. Each step shows its own failure message and
 * returns false, so its callers only stop.
 */
#include "console/defaults/SheetDefaultSW.h"

#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/defaults/PageDefaultSW1.h"
#include "console/defaults/PageDefaultSW2.h"
#include "console/defaults/PageDefaultSW3.h"
#include "console/defaults/PageDefaultSW4.h"
#include "console/defaults/PageDefaultSW5.h"
#include "console/defaults/PageDefaultSW5A.h"
#include "console/defaults/PageDefaultSW6.h"
#include "console/scope/ComponentData.h"
#include "console/util/files/SharePath.h"
#include "console/util/system/WinEx.h"
#include "platform/profile/profile.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

using tolmira::text::field_view;
using tolmira::text::format;

namespace quillane {
namespace {

// Message number handed to ConnectShare when the repository share is connected.
constexpr UINT kRepositoryConnectMessage = 1249;
// Each text's %s is filled by format, with either the image path or the database's last error
// text.
constexpr const wchar_t* kNoSizeText = L"The Disc On Chip size of image '%s' could not be determined.";
constexpr const wchar_t* kNoOSText = L"The Operating System of image '%s' could not be determined.";
constexpr const wchar_t* kDeletePackagesText =
    L"An error occured while deleting the default software packages to the database: %s";
constexpr const wchar_t* kDeleteImageText = L"An error occured while deleting the default image to the database: %s";
constexpr const wchar_t* kAddImageText = L"An error occured while adding the default image to the database: %s";
constexpr const wchar_t* kModifyImageText = L"An error occured while changing the default image in the database: %s";
constexpr const wchar_t* kAddPackagesText =
    L"An error occured while adding the default software packages to the database: %s";

// Every failure of the steps below reaches the user through this warning box.
void Warn(const std::wstring& text) { MsgBoxText(text, nullptr, kBoxWarning); }

// The MASTER repository's share, connected while the object lives.
class RepositoryConnection {
 public:
  // The share name is derived from the repository path before the body connects; connected_
  // records the result, and the destructor relies on it.
  explicit RepositoryConnection(const DBCONNECTINFO& info)
      : win_(nullptr, kProductName), share_(ShareOfPath(field_view(info.szMasterRepPath))) {
    connected_ = win_.ConnectShare(share_, field_view(info.szMasterRepUser), field_view(info.szMasterRepPassword),
                                   kRepositoryConnectMessage);
  }
  // Only a share that did connect is disconnected, so a failed connection leaves nothing to undo.
  ~RepositoryConnection() {
    if (connected_) win_.DisconnectShare(share_, true);
  }
  // Copying is deleted so that a connected share is disconnected only once, by its one owner.
  RepositoryConnection(const RepositoryConnection&) = delete;
  RepositoryConnection& operator=(const RepositoryConnection&) = delete;

  bool connected() const { return connected_; }
  const CWinEx& win() const { return win_; }

 private:
  CWinEx win_;
  std::wstring share_;
  bool connected_ = false;
};

}  // namespace

// A prefix longer than the text never matches, and an empty prefix matches every text; e.g. "North
// Wing" with "north" is true.
bool BeginsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && tolmira::text::iequals(text.substr(0, prefix.size()), prefix);
}

// dynamic_cast gives null when the page's sheet is not a CSheetDefaultSW.
CSheetDefaultSW* DefaultSWSheet(const tolmira::ui::PropertyPage& page) {
  return dynamic_cast<CSheetDefaultSW*>(page.Sheet());
}

CSheetDefaultSW::CSheetDefaultSW(DbConnection* db, const DBCONNECTINFO* connectInfo, CComponentData* data,
                                 CNode* node, QWidget* parent)
    : PropertySheet(L"Wizard", parent), m_pDatabase(db), m_pNode(node), m_pData(data) {
  setObjectName("CSheetDefaultSW");
  // Without a record, m_connectInfo keeps its default-constructed value.
  if (connectInfo != nullptr) m_connectInfo = *connectInfo;
  // The order of these calls is the order in which the wizard shows the pages.
  AddPage(new CPageDefaultSW1);
  AddPage(new CPageDefaultSW2);
  AddPage(new CPageDefaultSW3);
  AddPage(new CPageDefaultSW4);
  AddPage(new CPageDefaultSW5);
  AddPage(new CPageDefaultSW5A);
  AddPage(new CPageDefaultSW6);
  SetWizardMode();
}

// Both the component data's database object and the connection must exist; when either is missing,
// the error box is shown here, so callers only return false.
IDatabaseComponent* CSheetDefaultSW::Database() const {
  IDatabaseComponent* database = m_pData != nullptr ? m_pData->Database() : nullptr;
  if (database == nullptr || m_pDatabase == nullptr) {
    MsgBoxText(kNullPointerText, nullptr, kBoxError);
    return nullptr;
  }
  return database;
}

const DEFIMAGEINFO* CSheetDefaultSW::EditedConfiguration() const {
  // A sheet opened without a node gives null, which the save step treats as a new configuration.
  return m_pNode != nullptr ? m_pNode->m_pDefImageInfo.get() : nullptr;
}

// E.g. "< All >" is stored as "*", "< Unassigned >" as an empty string, and "North" unchanged.
std::wstring CSheetDefaultSW::StoredGroup(const std::wstring& shown) const {
  if (shown == m_strUnassigned) return {};
  if (shown == m_strAll) return L"*";
  return shown;
}

std::wstring CSheetDefaultSW::ShownGroup(const std::wstring& stored) const {
  if (stored.empty()) return m_strUnassigned;
  if (stored == L"*") return m_strAll;
  return stored;
}

bool CSheetDefaultSW::ReadImageInfo() {
  // The connection lives until the function returns, so the share is disconnected on each path
  // out.
  const RepositoryConnection repository(m_connectInfo);
  if (!repository.connected()) return false;
  const tolmira::fs::PathText package(m_strImagePath);
  // A missing key and ImageSize=0 both read as 0, which is refused; the tests' package gives 64.
  m_nImageSize = tolmira::profile::read_int(package, L"Version", L"ImageSize", 0);
  if (m_nImageSize == 0) {
    Warn(format(kNoSizeText, m_strImagePath));
    return false;
  }
  // An empty OS text is refused, just like a zero size.
  m_strImageOS = repository.win().GetPackageOS(package, L"NW");
  if (m_strImageOS.empty()) {
    Warn(format(kNoOSText, m_strImagePath));
    return false;
  }
  return true;
}

bool CSheetDefaultSW::FindSmallFlashClients(bool* any) {
  IDatabaseComponent* database = Database();
  if (database == nullptr) return false;
  // These fields become the key for both database queries and the row that SaveConfiguration
  // writes.
  m_image.MEDIASIZE = m_nImageSize;
  m_image.IMAGENAME = m_strImageName;
  m_image.OS = m_strImageOS;
  m_image.GROUP1 = StoredGroup(m_groups[0]);
  m_image.GROUP2 = StoredGroup(m_groups[1]);
  m_image.GROUP3 = StoredGroup(m_groups[2]);
  // The database component fills the list pointer; a null list counts as no clients.
  if (!database->GetSmallFlashClientList(m_pDatabase, &m_image, &m_pSmallFlashClients)) {
    Warn(*database->GetLastErrorText());
    return false;
  }
  *any = m_pSmallFlashClients != nullptr && !m_pSmallFlashClients->empty();
  return true;
}

bool CSheetDefaultSW::FindMatchingConfigurations(bool* any) {
  IDatabaseComponent* database = Database();
  if (database == nullptr) return false;
  // Looks for configurations with the same key as m_image, which FindSmallFlashClients has already
  // filled.
  if (!database->GetMatchingDefImageList(m_pDatabase, &m_image, &m_pMatches)) {
    Warn(*database->GetLastErrorText());
    return false;
  }
  // An edited configuration does not conflict with itself.
  if (const DEFIMAGEINFO* edited = EditedConfiguration(); edited != nullptr && m_pMatches != nullptr) {
    // Rows are compared by DEFIMGNUM alone, so the edited row is dropped even when its groups have
    // changed.
    m_pMatches->remove_if([&](const DEFIMAGEINFO& match) { return match.DEFIMGNUM == edited->DEFIMGNUM; });
  }
  *any = m_pMatches != nullptr && !m_pMatches->empty();
  return true;
}

bool CSheetDefaultSW::SaveConfiguration() {
  IDatabaseComponent* database = Database();
  if (database == nullptr) return false;
  // Formats the error text with the database's last error and returns false, so that each call
  // site can return it directly.
  const auto fail = [&](const wchar_t* text) {
    Warn(format(text, *database->GetLastErrorText()));
    return false;
  };
  const DEFIMAGEINFO* edited = EditedConfiguration();
  // The packages of every conflicting configuration are removed; their image rows are deleted only
  // when a new configuration is being created.
  if (m_pMatches != nullptr) {
    for (const DEFIMAGEINFO& match : *m_pMatches) {
      // Only the configuration number is set; the name and sequence stay empty and 0.
      const DEFSWPKGINFO packages{match.DEFIMGNUM, L"", 0};
      if (!database->DeleteDefSWPkg(m_pDatabase, &packages)) return fail(kDeletePackagesText);
      if (edited == nullptr && !database->DeleteDefImage(m_pDatabase, &match)) return fail(kDeleteImageText);
    }
  }
  if (edited != nullptr) {
    // Editing keeps the configuration's number, as the edit test checks with number 7.
    m_image.DEFIMGNUM = edited->DEFIMGNUM;
    if (!database->ModifyDefImage(m_pDatabase, edited, &m_image)) return fail(kModifyImageText);
    const DEFSWPKGINFO packages{m_image.DEFIMGNUM, L"", 0};
    // The edited configuration's old packages are removed, so the list added below replaces them
    // rather than extending them.
    if (!database->DeleteDefSWPkg(m_pDatabase, &packages)) return fail(kDeletePackagesText);
    // The node takes the new values, so the scope shows them without reading the database again.
    m_pNode->SetDefImageInfo(m_image);
  } else if (!database->AddDefImage(m_pDatabase, &m_image)) {
    return fail(kAddImageText);
  }
  // Sequences start at 1 and follow the order of m_packages; one package, Office, is stored as
  // sequence 1.
  std::int32_t sequence = 0;
  for (const std::wstring& name : m_packages) {
    const DEFSWPKGINFO package{m_image.DEFIMGNUM, name, ++sequence};
    if (!database->AddDefSWPkg(m_pDatabase, &package)) return fail(kAddPackagesText);
  }
  PARAMTRINFO* parameters = nullptr;
  // A successful call that still yields no parameters counts as a failure.
  if (!database->GetParameters(m_pDatabase, &parameters) || parameters == nullptr) {
    Warn(*database->GetLastErrorText());
    return false;
  }
  // Every parameter is copied and only DEFIMAGE changes, so the other settings are written back as
  // they were read.
  PARAMTRINFO changed = *parameters;
  changed.DEFIMAGE = TRUE;
  if (!database->SetParameters(m_pDatabase, &changed)) {
    Warn(*database->GetLastErrorText());
    return false;
  }
  return true;
}

}  // namespace quillane
