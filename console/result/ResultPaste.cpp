// Paste onto the client tree: clients dropped on a group move into it (their
// group fields rewritten, the missing subgroups made), a package dropped on
// the Client Manager or a group starts the distribution wizard for it.
#include <array>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/result/Component.h"
#include "console/scope/ComponentData.h"
#include "console/scope/PaneCommands.h"
#include "console/scope/rights/PermissionRefusal.h"
#include "console/tree/DataObject.h"
#include "console/tree/DataObjectExtract.h"
#include "console/tree/Node.h"
#include "console/tree/NodeTypes.h"

namespace {

constexpr const wchar_t* kOtherDatabaseText = L"Items cannot be dragged and dropped between databases";
constexpr const wchar_t* kNoClientInfoRightText =
    L"You do not have permission to modify client information, including the groups they belong to.  Please "
    L"contact your administrator to obtain permission.";
constexpr const wchar_t* kInactiveCategoryText =
    L"Software packages belonging to inactive software categories cannot be distributed.";
constexpr const wchar_t* kInactivePackageText = L"Inactive software packages cannot be distributed.";

// The clients moved by one change on the server.
constexpr std::size_t kClientsPerMove = 250;

constexpr auto kGroupTypes = std::to_array<std::int32_t>({3, 4, 5});
constexpr auto kClientTreeTargets = std::to_array<std::int32_t>({2, 3, 4, 5});

bool IsClients(std::int32_t type) { return type == NODETYPE_CLIENT || type == 7; }
bool IsPackages(std::int32_t type) { return type == NODETYPE_PACKAGE || type == 11; }

// The pasted nodes in selection order: the nodes of a multi-selection, or
// the one node.
std::vector<CNode*> PastedNodes(IDataObject* source, const CDataObject& object) {
  std::vector<CNode*> nodes;
  for (int index = 0; index < object.GetNodeCount(); ++index) nodes.push_back(object.GetNode(index));
  if (nodes.empty()) {
    if (CNode* node = ExtractNodePointer(source, false)) nodes.push_back(node);
  }
  return nodes;
}

// The group's name at each level above and at the target: level 1 to the
// target's level.
std::vector<std::wstring> GroupPath(const CNode& target) {
  std::vector<std::wstring> path;
  for (const CNode* node = &target; node != nullptr && IsOneOf(node->m_nNodeType, kGroupTypes);
       node = node->m_pParent) {
    path.insert(path.begin(), node->m_szName);
  }
  return path;
}

CNode* ChildGroupNamed(const CNode& parent, const std::wstring& name) {
  for (const auto& child : parent.Children()) {
    if (child->m_szName == name) return child.get();
  }
  return nullptr;
}

}  // namespace

HRESULT CComponent::OnQueryPaste(IDataObject* target, IDataObject* source) {
  const CDataObject* object = ExtractDataObjectContainer(source, false);
  if (object == nullptr) {
    m_bRecount = true;
    return S_FALSE;
  }
  const CNode* targetNode = ExtractNodePointer(target, false);
  if (targetNode == nullptr) return S_FALSE;
  const std::int32_t type = object->GetNodeType();
  if (IsClients(type)) return IsOneOf(targetNode->m_nNodeType, kGroupTypes) ? S_OK : S_FALSE;
  if (IsPackages(type)) return IsOneOf(targetNode->m_nNodeType, kClientTreeTargets) ? S_OK : S_FALSE;
  return S_OK;
}

HRESULT CComponent::OnPaste(IDataObject* target, IDataObject* source, IDataObject** removed) {
  CNode* targetNode = ExtractNodePointer(target, false);
  const CDataObject* object = ExtractDataObjectContainer(source, false);
  if (targetNode == nullptr || object == nullptr || !IsOneOf(targetNode->m_nNodeType, kClientTreeTargets)) {
    return S_FALSE;
  }
  const std::vector<CNode*> nodes = PastedNodes(source, *object);
  if (nodes.empty() || nodes.front() == nullptr) return S_FALSE;
  if (nodes.front()->m_pDatabaseHandle != targetNode->m_pDatabaseHandle) {
    quillane::MsgBoxText(kOtherDatabaseText, nullptr, quillane::kBoxWarning);
    return S_FALSE;
  }
  // The source items are moved inside the tree, not removed by the console.
  if (removed != nullptr) *removed = nullptr;
  if (IsClients(object->GetNodeType())) return PasteClients(targetNode, nodes);
  if (IsPackages(object->GetNodeType())) return PastePackage(targetNode, nodes.front());
  return S_FALSE;
}

HRESULT CComponent::PasteClients(CNode* target, const std::vector<CNode*>& clients) {
  if (m_pComponentData == nullptr || m_pComponentData->RequireHandle(target) == nullptr) return S_FALSE;
  if (!m_pComponentData->HasRight(target, &CPermissions::CHGCLINFO, kNoClientInfoRightText)) return S_FALSE;
  if (target->m_nNodeType == NODETYPE_CLIENT_MANAGER || clients.front()->m_pParent == target) return S_FALSE;
  const std::optional<tag_VIEWINFO> view = m_pComponentData->GetCurrentViewInfo(false, target);
  if (!view || clients.front()->m_pClientInfo == nullptr) {
    ShowNullPointer();
    return S_FALSE;
  }
  const int levels = std::clamp(view->LEVELS, 1, 3);
  m_pComponentData->SelectScopeNode(target);
  // Each group on the way reads its list from the database before the
  // clients join it, so that a moved client is listed once: the console
  // may select a group only after the paste.
  m_pComponentData->ExpandNode(target);

  // Down from the target to the view's last level, by the first client's
  // own values, making the groups that are missing.
  CNode* destination = target;
  CLIENTINFO first = *clients.front()->m_pClientInfo;
  std::array<std::wstring*, 3> fields{};
  CComponentData::GetViewGroupFields(*view, first, fields);
  for (int level = target->m_nNodeType - NODETYPE_CLIENT_MANAGER + 1; level <= levels; ++level) {
    std::wstring name = fields[level - 1] != nullptr ? *fields[level - 1] : std::wstring();
    if (name.empty()) name = kUnassignedGroup;
    CNode* group = ChildGroupNamed(*destination, name);
    if (group == nullptr) {
      const std::int32_t childType = level == levels ? NODETYPE_CLIENT : 0;
      group = m_pComponentData->AddChildNode(destination, destination->m_nNodeType + 1, name, std::wstring(), 2,
                                             childType, true, true);
      if (group == nullptr) return S_FALSE;
      group->m_bExpanded = true;
    }
    m_pComponentData->ExpandNode(group);
    m_pComponentData->SelectScopeNode(group);
    destination = group;
  }

  // The clients' records with the target's groups, stored a batch at a
  // time: each batch is one change on the server, all of its clients moved
  // or, at a refusal, none of them; the batches before a refusal stay moved.
  IDatabaseComponent* database = m_pComponentData->Database();
  const std::vector<std::wstring> path = GroupPath(*target);
  std::vector<CNode*> moved;
  std::vector<CNode*> batch;
  std::list<CLIENTINFO> records;
  const auto moveBatch = [&] {
    if (batch.empty()) return true;
    if (!database->ModifyClientInfoList(target->m_pDatabaseHandle, &records)) {
      m_pComponentData->ShowLastError();
      return false;
    }
    auto record = records.begin();
    for (CNode* client : batch) {
      client->SetClientInfo(*record++);
      std::unique_ptr<CNode> detached = client->m_pParent->RemoveChild(client);
      if (!detached) return false;
      detached->m_pParent = destination;
      moved.push_back(destination->AddChild(std::move(detached)));
    }
    batch.clear();
    records.clear();
    return true;
  };
  bool moving = true;
  for (CNode* client : clients) {
    if (client == nullptr || client->m_pParent == nullptr || client->m_pClientInfo == nullptr) {
      ShowNullPointer();
      break;
    }
    CLIENTINFO& record = records.emplace_back(*client->m_pClientInfo);
    CComponentData::GetViewGroupFields(*view, record, fields);
    for (std::size_t level = 0; level < path.size(); ++level) {
      if (fields[level] != nullptr) *fields[level] = path[level];
    }
    for (std::wstring* field : fields) {
      if (field != nullptr && *field == kUnassignedGroup) field->clear();
    }
    batch.push_back(client);
    if (batch.size() == kClientsPerMove && !(moving = moveBatch())) break;
  }
  // The last batch, or the clients of this batch before a missing one.
  if (moving) moveBatch();
  int index = static_cast<int>(destination->Children().size() - moved.size());
  for (CNode* node : moved) InsertResultItem(node, index++);
  return S_OK;
}

HRESULT CComponent::PastePackage(CNode* target, const CNode* package) {
  const SWPKGINFO* info = package->m_pPackageInfo.get();
  const SWCATINFO* category = package->m_pParent != nullptr ? package->m_pParent->m_pCategoryInfo.get() : nullptr;
  if (category != nullptr && !category->ACTIVE) {
    quillane::MsgBoxText(kInactiveCategoryText, nullptr, quillane::kBoxInformation);
  } else if (info != nullptr && !info->ACTIVE) {
    quillane::MsgBoxText(kInactivePackageText, nullptr, quillane::kBoxInformation);
  } else if (m_pComponentData != nullptr) {
    m_pComponentData->Commands().DistributePackage(*m_pComponentData, package, target);
  }
  return S_OK;
}
