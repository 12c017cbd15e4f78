// The group handlers of the scope pane: a new client group below the
// current Client Manager or group node, and the properties of a group type.
#include "console/controls/MessageBoxes.h"
#include "console/dialogs/groups/DlgEditGroupType.h"
#include "console/dialogs/groups/DlgNewGroup.h"
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/format.h"
#include "platform/ui/message_box.h"

namespace {

constexpr const wchar_t* kNoGroupRightText =
    L"You do not have permission to create or modify client groups.  Please contact your administrator to obtain "
    L"permission.";
constexpr const wchar_t* kNoGroupsForTypeText = L"You cannot create groups for group type '%s'.";
constexpr const wchar_t* kLastLevelText = L"New groups cannot be added to the last level of a view";
constexpr const wchar_t* kFixedGroupTypeText = L"This is a fixed group type which cannot be edited.";
// The labels of the group types that clients report themselves.
constexpr const wchar_t* kImageNumberLabel = L"Image Number";
constexpr const wchar_t* kOperatingSystemLabel = L"Operating System";
// The image index passed to AddChildNode for each new group node.
constexpr std::int32_t kGroupImage = 2;

}  // namespace

// The level is the node type minus NODETYPE_CLIENT_MANAGER: the Client Manager is level 0 and only
// levels 0 to 2 are accepted. The level selects the group type label from GROUPDSC, and the new
// node's type is one above the current node's type.
void CComponentData::OnNewGroup() {
  CNode* node = m_pCurrentNode;
  if (RequireHandle(node) == nullptr || !HasRight(node, &CPermissions::CHGCLGRP, kNoGroupRightText)) return;
  const std::optional<tag_VIEWINFO> view = GetCurrentViewInfo(true);
  if (!view || node->m_nNodeType == NODETYPE_GROUP_LEVEL3) return;
  const int level = node->m_nNodeType - NODETYPE_CLIENT_MANAGER;
  if (level < 0 || level > 2) return;
  const std::wstring& label = view->GROUPDSC[level];
  // Groups of these two types are refused with a warning naming the label.
  if (label == kImageNumberLabel || label == kOperatingSystemLabel) {
    return quillane::MsgBoxText(tolmira::text::format(kNoGroupsForTypeText, label), nullptr, quillane::kBoxWarning);
  }
  quillane::CDlgNewGroup dialog(label, this);
  if (dialog.DoModal() != tolmira::ui::IDOK) return;
  const std::wstring name = dialog.Name();
  // A name that matches an existing child exactly selects that child instead of adding a
  // duplicate.
  for (const auto& child : node->Children()) {
    if (name == child->m_szName) return SelectScopeNode(child.get());
  }
  // This check runs only after the dialog. With LEVELS 2, level 1 creates a group whose items are
  // clients, and level 2 is refused.
  if (level == view->LEVELS) return quillane::MsgBoxText(kLastLevelText, nullptr, quillane::kBoxWarning);
  const std::int32_t childItemType = level == view->LEVELS - 1 ? NODETYPE_CLIENT : 0;
  AddChildNode(node, node->m_nNodeType + 1, name, dialog.Description(), kGroupImage, childItemType, true, false);
}

// A group type with KAVRINGP set is fixed and is only refused with a warning; after OK the parent
// folder is rebuilt.
void CComponentData::OnGroupTypeProperties(CNode* node) {
  if (node == nullptr || node->m_pGroupTypeInfo == nullptr) return;
  if (RequireHandle(node) == nullptr || !HasRight(node, &CPermissions::CHGCLGRP, kNoGroupRightText)) return;
  if (node->m_pGroupTypeInfo->KAVRINGP) {
    return quillane::MsgBoxText(kFixedGroupTypeText, nullptr, quillane::kBoxWarning);
  }
  quillane::CDlgEditGroupType dialog(node, this);
  if (dialog.DoModal() == tolmira::ui::IDOK) RefreshItemFolder(node->m_pParent);
}
