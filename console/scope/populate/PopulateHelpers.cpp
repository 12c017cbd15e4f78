// What every populate operation shares: the handle check, the rights
// check with its refusal, and making a child from its type's table entry.
#include "console/scope/ComponentData.h"
#include "console/scope/rights/PermissionRefusal.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/bounded_copy.h"

using tolmira::text::copy_bounded;

// Returns the node's handle only when the node, its handle and the database component are all
// present; otherwise it shows the null-pointer message and returns null, so callers only need to
// test the result.
DbConnection* CComponentData::RequireHandle(const CNode* node) const {
  if (node == nullptr || node->m_pDatabaseHandle == nullptr || Database() == nullptr) {
    ShowNullPointer();
    return nullptr;
  }
  return node->m_pDatabaseHandle;
}

// Builds the permissions for the node's connection, with their warnings routed to ShowWarning, and
// passes the refusal text and ShowPermissionRefusal to CheckPermission; true only when that
// returns nonzero.
bool CComponentData::HasRight(const CNode* node, BOOL CPermissions::*right, const wchar_t* refusal) const {
  const CPermissions rights(Database(), node->m_pDatabaseHandle,
                            [this](const std::wstring& text) { ShowWarning(text); });
  return CheckPermission(rights, right, refusal, ShowPermissionRefusal) != FALSE;
}

CNode* CComponentData::AddChildNode(CNode* parent, std::int32_t type, const std::wstring& name,
                                    const std::wstring& description, std::int32_t image, std::int32_t childItemType,
                                    bool insert, bool hasChildren) {
  // The header starts zero-initialized, so any field not set below stays empty; name and
  // description are copied into its fixed fields with copy_bounded.
  NODEINFO header{};
  copy_bounded(header.szName, std::wstring_view(name));
  copy_bounded(header.szDescription, std::wstring_view(description));
  header.nNodeType = type;
  header.nChildItemType = childItemType;
  header.pParent = parent;
  header.nReserved1 = 1;
  header.nReserved2 = 2;
  header.nImage = image;
  return CreateNode(parent, &header, insert, hasChildren);
}
