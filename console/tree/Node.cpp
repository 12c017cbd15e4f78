/*
 * Implements CNode's tree handling. Children are owned through unique_ptr. AddChild passes the
 * database handle and database node down to children that are not roots or databases. The header
 * moves in and out through NODEINFO, and column text is kept in a fixed array. SetConnectInfo
 * makes a node its own database node, which FindNode then searches from. The destructor closes a
 * database node's handle, and cancels the share connection, before the children are destroyed.
 */
#include "console/tree/Node.h"

#include <algorithm>
#include <utility>

#include "console/app/QuillaneApp.h"
#include "console/tree/NodeTypes.h"
#include "platform/net/share/share_connection.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"

namespace {

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

// GetColumnText returns this empty string by reference for a bad index, so it must outlive every
// caller.
const std::wstring kNoColumn;

// Valid indices are 0 to 20 for 21 columns.
bool IsColumnIndex(int index) { return index >= 0 && index < kNodeColumnCount; }

// The folder holding a file given by a UNC path ("\\host\share\file" gives
// "\\host\share"); none for any other server text.
std::wstring UncFolderOf(std::wstring_view server) {
  // Example: "\\host\share\file" has its last backslash after "share", which gives "\\host\share".
  // "\\host" gives nothing, since its last backslash is at index 1.
  if (server.size() < 2 || server[0] != L'\\' || server[1] != L'\\') return {};
  const std::size_t last = server.find_last_of(L'\\');
  if (last <= 1) return {};
  return std::wstring(server.substr(0, last));
}

}  // namespace

CNode::CNode() = default;

CNode::~CNode() {
  // Children hold a copy of this handle but never close it, because their type is not the database
  // type; the database closes before they go.
  if (m_nNodeType == NODETYPE_DATABASE) CloseDatabase();
  DeleteChildren();
}

void CNode::CloseDatabase() {
  if (m_pDatabaseHandle != nullptr) {
    IDatabaseComponent* database = GetQuillaneApp().m_pDatabase;
    // The handle is nulled even without a database component, so it is never closed twice.
    if (database != nullptr) database->CloseDatabase(m_pDatabaseHandle);
    m_pDatabaseHandle = nullptr;
    if (m_pConnectInfo) {
      // The share is cancelled only when a handle was open, and only for a UNC server text.
      const std::wstring folder = UncFolderOf(field_view(m_pConnectInfo->szServer));
      if (!folder.empty()) tolmira::net::cancel_share_connection(folder, false);
    }
  }
  // The connection record goes whether or not a handle was open.
  m_pConnectInfo.reset();
}

void CNode::SetNodeInfo(const NODEINFO& info) {
  m_cookie = info.cookie;
  m_nNodeType = info.nNodeType;
  m_nChildItemType = info.nChildItemType;
  m_pParent = info.pParent;
  m_nReserved1 = info.nReserved1;
  m_nReserved2 = info.nReserved2;
  m_nImage = info.nImage;
  // The names go into the fixed arrays through copy_bounded. The database handle and database node
  // are left as they were.
  copy_bounded(m_szName, field_view(info.szName));
  copy_bounded(m_szDescription, field_view(info.szDescription));
  // The header carries no scope item, so any earlier one is cleared.
  m_hScopeItem = 0;
}

void CNode::GetNodeInfo(NODEINFO& info) const {
  info.cookie = m_cookie;
  info.nNodeType = m_nNodeType;
  info.nChildItemType = m_nChildItemType;
  info.pParent = m_pParent;
  info.nReserved1 = m_nReserved1;
  info.nReserved2 = m_nReserved2;
  info.nImage = m_nImage;
  copy_bounded(info.szName, field_view(m_szName));
  copy_bounded(info.szDescription, field_view(m_szDescription));
}

// A null child gives null. Otherwise the returned pointer stays valid while the child remains in
// the array.
CNode* CNode::AddChild(std::unique_ptr<CNode> child) {
  if (!child) return nullptr;
  if (child->m_nNodeType != NODETYPE_ROOT && child->m_nNodeType != NODETYPE_DATABASE) {
    // The values are copied at the time of adding, so a later change to this node's handle does
    // not reach children already added.
    child->m_pDatabaseHandle = m_pDatabaseHandle;
    child->m_pDatabaseNode = m_pDatabaseNode;
  }
  m_children.push_back(std::move(child));
  return m_children.back().get();
}

std::unique_ptr<CNode> CNode::RemoveChild(const CNode* child) {
  const auto found = std::find_if(m_children.begin(), m_children.end(),
                                  [child](const std::unique_ptr<CNode>& entry) { return entry.get() == child; });
  // The match is by address, and null means the node is not a direct child.
  if (found == m_children.end()) return nullptr;
  std::unique_ptr<CNode> removed = std::move(*found);
  // Later children move down one place, so indices from GetChild shift.
  m_children.erase(found);
  return removed;
}

void CNode::GetChildCount(int& count) const { count = static_cast<int>(m_children.size()); }

HRESULT CNode::GetChild(int index, CNode*& child) const {
  child = nullptr;
  // With no children even index 0 gives S_FALSE, not E_INVALIDARG.
  if (m_children.empty()) return S_FALSE;
  if (index < 0 || static_cast<std::size_t>(index) >= m_children.size()) return E_INVALIDARG;
  child = m_children[static_cast<std::size_t>(index)].get();
  return S_OK;
}

void CNode::DeleteChildren() { m_children.clear(); }

bool CNode::SetColumnText(int index, const std::wstring& text) {
  if (!IsColumnIndex(index)) return false;
  m_columns[static_cast<std::size_t>(index)] = text;
  return true;
}

bool CNode::SetColumnNumber(int index, int number) {
  // Example: -5 becomes "-5". Out-of-range indices fail as in SetColumnText.
  return SetColumnText(index, tolmira::text::format(L"%i", number));
}

const std::wstring& CNode::GetColumnText(int index) const {
  return IsColumnIndex(index) ? m_columns[static_cast<std::size_t>(index)] : kNoColumn;
}

void CNode::SetConnectInfo(const DBCONNECTINFO& info, bool endWithBackslash) {
  m_pConnectInfo = std::make_unique<DBCONNECTINFO>(info);
  if (endWithBackslash) {
    // A copy of the stored path goes through SetRepositoryPath and is written back. For example,
    // "C:\Rep" becomes "C:\Rep\".
    std::wstring path(field_view(m_pConnectInfo->szMasterRepPath));
    SetRepositoryPath(path);
  }
  // Set after the copy, so FindNode works from this node itself, and children added afterwards
  // inherit it.
  m_pDatabaseNode = this;
}

bool CNode::SetRepositoryPath(std::wstring& path) {
  if (!m_pConnectInfo) return false;
  // The caller's string is changed in place. A path already ending in a backslash gets no second
  // one.
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  copy_bounded(m_pConnectInfo->szMasterRepPath, std::wstring_view(path));
  return true;
}

CNode* CNode::FindNode(std::int32_t type, std::int32_t childType) const {
  // The search runs under the database node, not this node, so it works from any node below that
  // database.
  if (m_pDatabaseNode == nullptr) return nullptr;
  CNode* found = nullptr;
  for (const std::unique_ptr<CNode>& child : m_pDatabaseNode->m_children) {
    if (child->m_nNodeType == type) {
      found = child.get();
      break;
    }
  }
  // childType 0 stops at the folder. A missing folder gives null either way.
  if (found == nullptr || childType == 0) return found;
  for (const std::unique_ptr<CNode>& child : found->m_children) {
    if (child->m_nNodeType == childType) return child.get();
  }
  return nullptr;
}

// Returns the flag and clears it, so after it is set only the first call sees true.
bool CNode::TakeWebViewFlag() { return std::exchange(m_bWebViewOnce, false); }

// Goes through copy_bounded into the fixed name array, as SetNodeInfo does.
void CNode::SetName(const std::wstring& name) { copy_bounded(m_szName, std::wstring_view(name)); }
