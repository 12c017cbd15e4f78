// Deleting result items: the rights and the refusals each kind has, one
// confirmation per item (or Yes to All), and the database calls and files
// that go with each kind.
#include <algorithm>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/dialogs/DlgConfirmDelete.h"
#include "console/result/Component.h"
#include "console/scope/ComponentData.h"
#include "console/tree/DataObject.h"
#include "console/tree/DataObjectExtract.h"
#include "console/tree/Node.h"
#include "console/tree/NodeTypes.h"
#include "console/util/text/NameChecks.h"
#include "platform/fs/files/file_ops.h"
#include "platform/fs/files/tree_ops.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "platform/ui/message_box.h"

namespace {

// These texts are handed to HasRight together with the right that each kind needs.
constexpr const wchar_t* kNoDeleteClientsText =
    L"You do not have permission to delete clients.  Please contact your administrator to obtain permission.";
constexpr const wchar_t* kNoModifyUpdatesText =
    L"You do not have permission to modify updates.  Please contact your administrator to obtain permission.";
constexpr const wchar_t* kNoModifySubnetsText =
    L"You do not have permission to modify subnets.  Please contact your administrator to obtain permission.";
constexpr const wchar_t* kNoModifyViewsText =
    L"You do not have permission to modify views.  Please contact your administrator to obtain permission.";
constexpr const wchar_t* kNoModifyIPRangesText =
    L"You do not have permission to modify IP ranges.  Please contact your administrator to obtain permission.";
// Range deletions read and rewrite this file through the scope pane; no database call is made.
constexpr const wchar_t* kIPRangeFile = L"IPRanges.txt";
// Formatted fills the %s with kProductName.
constexpr const wchar_t* kNoRepositoriesText =
    L"Only %s administrators have permission to create, edit, or delete Software Repositories.";
constexpr const wchar_t* kNoDefaultConfigurationsText =
    L"Only %s administrators have permission to create, edit, or delete Default Client Configuration Settings.";
constexpr const wchar_t* kUpdateInProgressText =
    L"One or more of the updates are IN-PROGRESS and do not occur via PXE.  These updates cannot be deleted.  If you "
    L"are trying to delete an IN-PROGRESS update that will not complete, please restart the Tolmira Service to "
    L"change its status.";
constexpr const wchar_t* kViewInUseText =
    L"You cannot delete the view you are currently using.  Please switch to a different view first.";
constexpr const wchar_t* kMasterRepositoryText = L"The Master Software Repository cannot be deleted.";
constexpr const wchar_t* kDeleteYourselfText =
    L"You cannot delete yourself from the User Permissions table.  This can only be done from a different "
    L"administrator account.";
// The first %s is the product name and the second is the view's name.
constexpr const wchar_t* kPublicViewText =
    L"Only %s administrators have permission to delete public views.  View \"%s\" will not be deleted.";
// Both %s take the client's name.
constexpr const wchar_t* kClientHasUpdatesText =
    L"'%s' cannot be deleted because there are one or more pending updates for it in the Update Manager.  Please "
    L"delete all pending updates before deleting '%s'.";
// The first %s is the client's name and the second is the product name.
constexpr const wchar_t* kClientHasCommandsText =
    L"'%s' cannot be deleted because one or more real-time commands for it (e.g. reboot, shut-down, etc.) are waiting "
    L"to be processed by the %s Service.";
constexpr const wchar_t* kRepositoryServesSubnetsText =
    L"The software repository '%s' cannot be deleted because it is assigned to one or more subnets.  Please select a "
    L"different software repository for these subnets first.";
constexpr const wchar_t* kDefaultPackagesFailedText =
    L"An error occured while deleting the default software packages to the database: %s";
constexpr const wchar_t* kDefaultImageFailedText = L"An error occured while deleting the default image to the database: %s";
constexpr const wchar_t* kNoDatabaseObjectText =
    L"Error - could not obtain a pointer to the Database Interface COM object.";

// These prefixes are matched with starts_with against the database's last error text to choose a
// message. Clients use the two specific constraints, and repositories use any reference conflict.
constexpr std::wstring_view kPendingReference =
    L"DELETE statement conflicted with COLUMN REFERENCE constraint 'FK_PENDING_CLIENTS'";
constexpr std::wstring_view kCommandReference =
    L"DELETE statement conflicted with COLUMN REFERENCE constraint 'FK_RTPEND_CLIENTS'";
constexpr std::wstring_view kAnyReference = L"DELETE statement conflicted with COLUMN REFERENCE constraint";

// The clients one transaction deletes.
constexpr std::size_t kClientsPerDeletion = 250;

// Both boxes have no owner window.
void Warn(const std::wstring& text) { quillane::MsgBoxText(text, nullptr, quillane::kBoxWarning); }
void Inform(const std::wstring& text) { quillane::MsgBoxText(text, nullptr, quillane::kBoxInformation); }

// A name that stays one component of a path on the share.
bool IsPlainName(const std::wstring& name) { return quillane::IsValidFileName(name) && name != L"." && name != L".."; }

// Empty text is false. For example, "00A0C9B4E2F1" is true, and any text with a colon or a dash is
// false.
bool IsHexDigits(std::wstring_view text) {
  return !text.empty() && text.find_first_not_of(L"0123456789ABCDEFabcdef") == std::wstring_view::npos;
}

}  // namespace

// What deleting one item came to.
// What became of one item: its row went (deleted), stayed (kept), stayed
// and nothing more is deleted (stopped), or went and nothing more is
// deleted (deletedThenStopped: a later step failed once its row was gone).
enum class ItemDeletion { deleted, kept, stopped, deletedThenStopped };

// The deletion of a selection: the nodes, the database and its handle, and
// the scope pane for the boxes and the current user.
class ResultDeletion {
 public:
  // The selection must not be empty, since front() is used. Every item is deleted through the
  // database of the scope pane and the handle of the first node.
  ResultDeletion(CComponentData& scope, std::vector<CNode*> nodes)
      : scope_(scope), nodes_(std::move(nodes)), database_(scope.Database()), handle_(nodes_.front()->m_pDatabaseHandle) {}

  // The kind's rights and refusals before anything is asked.
  bool Allowed() {
    // The first node's kind decides which check applies to the whole selection. Users and other
    // kinds pass here; the check that stops users from deleting themselves runs per item.
    CNode* first = nodes_.front();
    switch (first->m_nNodeType) {
      case NODETYPE_CLIENT:
        return scope_.HasRight(first, &CPermissions::DELCLNT, kNoDeleteClientsText);
      case NODETYPE_UPDATE:
        return scope_.HasRight(first, &CPermissions::MODPEND, kNoModifyUpdatesText) && NoUpdateInProgress();
      case NODETYPE_SUBNET:
        return scope_.HasRight(first, &CPermissions::SUBNET, kNoModifySubnetsText);
      case NODETYPE_VIEW:
        if (!scope_.HasRight(first, &CPermissions::CRTCLVWS, kNoModifyViewsText)) return false;
        if (IsCurrentView(*first)) {
          Warn(kViewInUseText);
          return false;
        }
        return true;
      case NODETYPE_REPOSITORY:
        // The formatted temporary lives until the end of the full expression, so its c_str stays
        // valid during the HasRight call.
        if (!scope_.HasRight(first, &CPermissions::ADMIN, Formatted(kNoRepositoriesText).c_str())) return false;
        if (IsMaster(*first)) {
          Inform(kMasterRepositoryText);
          return false;
        }
        return true;
      case NODETYPE_DEFAULT_IMAGE:
        return scope_.HasRight(first, &CPermissions::ADMIN, Formatted(kNoDefaultConfigurationsText).c_str());
      case NODETYPE_IP_RANGE:
        return scope_.HasRight(first, &CPermissions::SUBNET, kNoModifyIPRangesText);
      default:
        return true;
    }
  }

  // Clients deleted together, once no more confirmation is asked: what
  // became of each, as DeleteClient tells it alone.
  std::vector<ItemDeletion> DeleteClients(const std::vector<CNode*>& clients) {
    // The batch holds only the clients that have info, in selection order. The second loop
    // advances `outcome` only for those clients, so each entry stays paired with its node. For
    // example, clients A, B (no info) and C give a batch [A, C] and outcomes [A's, kept, C's].
    std::list<CLIENTDELETION> batch;
    for (const CNode* client : clients) {
      if (client->m_pClientInfo != nullptr) batch.emplace_back().CLMACADD = client->m_pClientInfo->CLMACADD;
    }
    // An empty batch counts as sent and makes no call. A failed batch call shows the last error
    // once and keeps every client.
    const bool sent = batch.empty() || database_->DeleteClientBatch(handle_, &batch) != FALSE;
    if (!sent) scope_.ShowLastError();
    std::vector<ItemDeletion> outcomes;
    auto outcome = batch.begin();
    for (const CNode* client : clients) {
      if (client->m_pClientInfo == nullptr) {
        outcomes.push_back(ItemDeletion::kept);
        continue;
      }
      const CLIENTDELETION& deletion = *outcome++;
      if (!sent) {
        outcomes.push_back(ItemDeletion::kept);
      } else if (deletion.DELETED) {
        outcomes.push_back(ItemDeletion::deleted);
      } else {
        // The entry's own error text goes through the same messages that a single deletion shows.
        outcomes.push_back(ClientKept(*client, deletion.ERRTEXT));
      }
    }
    return outcomes;
  }

  // One item, by its kind.
  ItemDeletion Delete(CNode& node) {
    // A kind with no case here is kept without any message.
    switch (node.m_nNodeType) {
      case NODETYPE_SUBNET: return DeleteSubnet(node);
      case NODETYPE_CLIENT: return DeleteClient(node);
      case NODETYPE_UPDATE: return DeleteUpdate(node);
      case NODETYPE_USER: return DeleteUser(node);
      case NODETYPE_VIEW: return DeleteView(node);
      case NODETYPE_REPOSITORY: return DeleteRepository(node);
      case NODETYPE_DEFAULT_IMAGE: return DeleteDefaultConfiguration(node);
      case NODETYPE_IP_RANGE: return DeleteIPRange(node);
      default: return ItemDeletion::kept;
    }
  }

 private:
  static std::wstring Formatted(const wchar_t* format) { return tolmira::text::format(format, kProductName); }
  // Shows the database's last error and keeps the item.
  ItemDeletion Refused() {
    scope_.ShowLastError();
    return ItemDeletion::kept;
  }
  // A step after the row's deletion failed: the item goes all the same,
  // as the list shows what the database holds.
  ItemDeletion DeletedThenEnded() {
    scope_.ShowLastError();
    return ItemDeletion::deletedThenStopped;
  }
  // This dereferences the pointer that GetLastErrorText returns.
  const std::wstring& LastError() const { return *database_->GetLastErrorText(); }

  // Every selected node is checked, not only the first. One in-progress update of any type other
  // than UPDATE_BOOT refuses the whole selection with a single warning.
  bool NoUpdateInProgress() const {
    for (const CNode* node : nodes_) {
      const tag_UPDATEINFO* update = node->m_pUpdateInfo.get();
      if (update != nullptr && update->STATUS == L"INPROGRESS" && update->UPDTYPE != UPDATE_BOOT) {
        Warn(kUpdateInProgressText);
        return false;
      }
    }
    return true;
  }

  // The result is false when the node has no view info, when the lookup of the current view fails,
  // or when it gives null. Names are compared case-sensitively.
  bool IsCurrentView(const CNode& node) const {
    tag_VIEWINFO* current = nullptr;
    return node.m_pViewInfo != nullptr && database_->GetCurrentViewInfo(handle_, &current) && current != nullptr &&
           current->VIEWNAME == node.m_pViewInfo->VIEWNAME;
  }

  // "master" matches in any letter case.
  static bool IsMaster(const CNode& node) {
    return node.m_pRepositoryInfo != nullptr && tolmira::text::iequals(node.m_pRepositoryInfo->SWREPNAME, L"MASTER");
  }

  ItemDeletion DeleteSubnet(const CNode& node) {
    if (node.m_pSubnetInfo == nullptr) return ItemDeletion::kept;
    // After the row is deleted, a RefreshSubnets command is queued.
    if (!database_->DeleteSubnet(handle_, &node.m_pSubnetInfo->SUBNET)) return Refused();
    COMMANDINFO refresh;
    refresh.ACTION = L"RefreshSubnets";
    // The row is gone: a refused reload of the services is shown, the item goes.
    if (!database_->AddCommand(handle_, &refresh)) scope_.ShowLastError();
    return ItemDeletion::deleted;
  }

  ItemDeletion DeleteClient(const CNode& node) {
    if (node.m_pClientInfo == nullptr) return ItemDeletion::kept;
    if (database_->DeleteClient(handle_, &node.m_pClientInfo->CLMACADD)) return ItemDeletion::deleted;
    return ClientKept(node, LastError());
  }

  // A client the database kept, told as its refusal says.
  ItemDeletion ClientKept(const CNode& node, const std::wstring& refusal) {
    // Both callers reach this only for a node with client info.
    const std::wstring& name = node.m_pClientInfo->CLNAME;
    if (refusal.starts_with(kPendingReference)) {
      Warn(tolmira::text::format(kClientHasUpdatesText, name, name));
    } else if (refusal.starts_with(kCommandReference)) {
      Warn(tolmira::text::format(kClientHasCommandsText, name, kProductName));
    } else {
      quillane::MsgBoxCString(refusal, nullptr, quillane::kBoxWarning);
    }
    return ItemDeletion::kept;
  }

  // The steps run in order: pending row, package lookup, hidden package and its files, then the
  // PXE files. Once the row is gone, any failed step gives deletedThenStopped.
  ItemDeletion DeleteUpdate(const CNode& node) {
    const tag_UPDATEINFO* update = node.m_pUpdateInfo.get();
    if (update == nullptr) return ItemDeletion::kept;
    if (!database_->DeletePendingUpdate(handle_, update)) return Refused();
    SWPKGINFO* package = nullptr;
    if (!database_->GetPackageInfo(handle_, &update->SWPKGNAM, &package) || package == nullptr) {
      return DeletedThenEnded();
    }
    const std::wstring master = MasterPath(node);
    if (package->SWPKGCAT == L"Hidden") {
      // A temporary package goes with its update, with its script and folder.
      if (!database_->DeletePackage(handle_, &update->SWPKGNAM)) return DeletedThenEnded();
      // IsPlainName keeps the package name a single path component, so the deleted script and
      // folder stay directly under MASTER.
      if (!master.empty() && IsPlainName(update->SWPKGNAM)) {
        tolmira::fs::delete_file(master + update->SWPKGNAM + L".scr");
        tolmira::fs::delete_tree(master + update->SWPKGNAM);
      }
    }
    const std::wstring& mac = update->CLMACADD;
    // Files are named by the last 8 hex digits of the MAC. For example, "00A0C9B4E2F1" deletes
    // pxe\C9B4E2F1.bat and pxelogs\C9B4E2F1.pnd. Nothing is deleted when MASTER is unknown.
    if (!master.empty() && mac.size() >= 8 && IsHexDigits(mac)) {
      const std::wstring tail = mac.substr(mac.size() - 8);
      tolmira::fs::delete_file(master + L"pxe\\" + tail + L".bat");
      tolmira::fs::delete_file(master + L"pxelogs\\" + tail + L".pnd");
    }
    return ItemDeletion::deleted;
  }

  // The MASTER repository path of the node's database (ending with a
  // backslash), or empty.
  static std::wstring MasterPath(const CNode& node) {
    // The path comes from the connection info of the node's database node, and a backslash is
    // added only to a non-empty path.
    const CNode* database = node.m_pDatabaseNode;
    if (database == nullptr || database->m_pConnectInfo == nullptr) return {};
    std::wstring path = database->m_pConnectInfo->szMasterRepPath;
    if (!path.empty()) quillane::AddTrailingBackslash(path);
    return path;
  }

  ItemDeletion DeleteUser(const CNode& node) {
    if (node.m_pPermissionInfo == nullptr) return ItemDeletion::kept;
    // Compared with the console user without regard to case.
    if (tolmira::text::iequals(node.m_pPermissionInfo->USERID, scope_.ConsoleUserName())) {
      Warn(kDeleteYourselfText);
      return ItemDeletion::kept;
    }
    return database_->DeleteUser(handle_, &node.m_pPermissionInfo->USERID) ? ItemDeletion::deleted : Refused();
  }

  ItemDeletion DeleteView(CNode& node) {
    if (node.m_pViewInfo == nullptr) return ItemDeletion::kept;
    if (IsCurrentView(node)) {
      Warn(kViewInUseText);
      return ItemDeletion::kept;
    }
    // A view with an empty USERID is public and needs ADMIN. The check builds a fresh CPermissions
    // for each view, and any text it reports goes to Warn.
    if (node.m_pViewInfo->USERID.empty() &&
        !CPermissions(database_, handle_, [](const std::wstring& text) { Warn(text); }).ADMIN) {
      Inform(tolmira::text::format(kPublicViewText, kProductName, node.m_pViewInfo->VIEWNAME));
      return ItemDeletion::kept;
    }
    return database_->DeleteView(handle_, &node.m_pViewInfo->VIEWNAME) ? ItemDeletion::deleted : Refused();
  }

  ItemDeletion DeleteRepository(const CNode& node) {
    if (node.m_pRepositoryInfo == nullptr) return ItemDeletion::kept;
    if (IsMaster(node)) {
      Inform(kMasterRepositoryText);
      return ItemDeletion::kept;
    }
    // The deletion is made by the repository's id. If it fails with a reference conflict, the
    // repository is still assigned to subnets.
    if (database_->DeleteSWRepById(handle_, node.m_pRepositoryInfo->SWREPID)) return ItemDeletion::deleted;
    if (LastError().starts_with(kAnyReference)) {
      Warn(tolmira::text::format(kRepositoryServesSubnetsText, node.m_pRepositoryInfo->SWREPNAME));
      return ItemDeletion::kept;
    }
    return Refused();
  }

  ItemDeletion DeleteDefaultConfiguration(const CNode& node) {
    if (node.m_pDefImageInfo == nullptr) return ItemDeletion::kept;
    // The image's default packages are deleted before the image itself. If either step fails, its
    // text is warned and the whole deletion stops, with the item left in the list.
    DEFSWPKGINFO packages;
    packages.DEFIMGNUM = node.m_pDefImageInfo->DEFIMGNUM;
    if (!database_->DeleteDefSWPkg(handle_, &packages)) {
      Warn(tolmira::text::format(kDefaultPackagesFailedText, LastError()));
      return ItemDeletion::stopped;
    }
    if (!database_->DeleteDefImage(handle_, node.m_pDefImageInfo.get())) {
      Warn(tolmira::text::format(kDefaultImageFailedText, LastError()));
      return ItemDeletion::stopped;
    }
    std::list<DEFIMAGEINFO>* images = nullptr;
    // Once the image is gone, the remaining list decides whether DEFIMAGE is cleared. Any failure
    // here still removes the item but stops the deletion.
    if (!database_->GetDefImageList(handle_, &images)) return DeletedThenEnded();
    if (images == nullptr || images->empty()) {
      // The last configuration gone: no default image is assigned any more.
      PARAMTRINFO* parameters = nullptr;
      if (!database_->GetParameters(handle_, &parameters) || parameters == nullptr) return DeletedThenEnded();
      // Only DEFIMAGE changes; the other parameters are written back as they were read.
      PARAMTRINFO changed = *parameters;
      changed.DEFIMAGE = FALSE;
      if (!database_->SetParameters(handle_, &changed)) return DeletedThenEnded();
    }
    return ItemDeletion::deleted;
  }

  // The range leaves the MASTER share's file: the first entry with the same
  // start and the same last octet of its end.
  ItemDeletion DeleteIPRange(const CNode& node) {
    // A node with no range info, a file that cannot be read, no matching entry, or a failed write
    // all keep the item.
    if (node.m_pIPRangeInfo == nullptr) return ItemDeletion::kept;
    std::list<tag_IPRANGEINFO> ranges;
    if (!scope_.ReadIPRangeFile(&node, kIPRangeFile, ranges)) return ItemDeletion::kept;
    const tag_IPRANGEINFO& range = *node.m_pIPRangeInfo;
    const auto lastOctet = [](const std::wstring& address) { return address.substr(address.rfind(L'.') + 1); };
    const auto entry = std::find_if(ranges.begin(), ranges.end(), [&](const tag_IPRANGEINFO& candidate) {
      return candidate.StartAddress == range.StartAddress &&
             lastOctet(candidate.EndAddress) == lastOctet(range.EndAddress);
    });
    if (entry == ranges.end()) return ItemDeletion::kept;
    ranges.erase(entry);
    return scope_.WriteIPRangeFile(&node, kIPRangeFile, ranges) ? ItemDeletion::deleted : ItemDeletion::kept;
  }

  CComponentData& scope_;
  std::vector<CNode*> nodes_;
  IDatabaseComponent* database_;
  DbConnection* handle_;
};

HRESULT CComponent::OnDelete(IDataObject* dataObject) {
  if (m_pComponentData == nullptr) return S_FALSE;
  std::vector<CNode*> nodes;
  // A multi-item selection arrives as a container of nodes; otherwise a single node is extracted.
  if (const CDataObject* object = ExtractDataObjectContainer(dataObject, false)) {
    for (int index = 0; index < object->GetNodeCount(); ++index) nodes.push_back(object->GetNode(index));
  }
  // An empty container falls back to the single-node extraction, which may give null. That case is
  // caught below.
  if (nodes.empty()) nodes.push_back(ExtractNodePointer(dataObject, false));
  CNode* first = nodes.front();
  // Only the first node is checked; later null nodes are skipped in the loop.
  if (first == nullptr || first->m_pParent == nullptr || first->m_pDatabaseHandle == nullptr ||
      m_pComponentData->Database() == nullptr) {
    ShowNullPointer();
    return S_FALSE;
  }
  // Databases and reports are the scope pane's to delete.
  switch (first->m_nNodeType) {
    // These kinds go to the scope pane's MMCN_DELETE handling, and nothing below runs for them.
    case NODETYPE_DATABASE:
    case NODETYPE_CLIENT_LISTING:
    case NODETYPE_LOG_REPORT:
      return m_pComponentData->Notify(dataObject, MMCN_DELETE, 0, 0);
    default:
      break;
  }
  ResultDeletion deletion(*m_pComponentData, nodes);
  // A refusal has already shown its message, so no confirmation is asked.
  if (!deletion.Allowed()) return S_OK;

  quillane::CDlgConfirmDelete confirm(nodes.size() <= 1);
  bool yesToAll = false;
  // What became of an item in the list and the tree; false: nothing more is deleted.
  const auto apply = [this](CNode* node, ItemDeletion outcome) {
    if (outcome == ItemDeletion::stopped) return false;
    if (outcome == ItemDeletion::kept) return true;
    if (m_pResultData != nullptr) m_pResultData->DeleteItem(node->m_hScopeItem, 0);
    if (m_pSelectedNode == node) m_pSelectedNode = nullptr;
    node->m_pParent->RemoveChild(node);
    return outcome != ItemDeletion::deletedThenStopped;
  };
  // Once Yes to All is answered, clients go to the database a batch at a
  // time (a group's clients are thousands), not one transaction each.
  std::vector<CNode*> clients;
  // The return value of apply is ignored here, so a batch never stops the loop.
  const auto deleteClients = [&] {
    const std::vector<ItemDeletion> outcomes = deletion.DeleteClients(clients);
    for (std::size_t index = 0; index < clients.size(); ++index) apply(clients[index], outcomes[index]);
    clients.clear();
  };
  for (CNode* node : nodes) {
    if (node == nullptr) continue;
    if (!yesToAll) {
      confirm.SetNode(node);
      const int answer = confirm.DoModal();
      // Yes to All also confirms the current item, and no later item is asked about.
      if (answer == quillane::IDC_YES_TO_ALL) {
        yesToAll = true;
      } else if (answer != tolmira::ui::IDYES) {
        // Any other answer skips only this item, and the next one is still asked about.
        continue;
      }
    }
    // Only clients reached after Yes to All are batched; clients confirmed one by one before it
    // are deleted singly. For example, 600 such clients go in batches of 250 and 250 here, and the
    // last 100 go after the loop.
    if (yesToAll && node->m_nNodeType == NODETYPE_CLIENT) {
      clients.push_back(node);
      if (clients.size() == kClientsPerDeletion) deleteClients();
      continue;
    }
    // A stopping outcome ends the loop, but clients already gathered are still sent below.
    if (!apply(node, deletion.Delete(*node))) break;
  }
  if (!clients.empty()) deleteClients();
  // The result is S_OK whatever became of the items.
  return S_OK;
}
