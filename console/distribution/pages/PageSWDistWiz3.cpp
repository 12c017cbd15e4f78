/*
 * The third page fills the client tree lazily. The Client Manager item is made on the first
 * activation with a placeholder child, and each item's real children are read only when it first
 * opens. On Next the chosen node becomes the sheet's group, and the image configuration decides
 * whether the 3A page or the fourth page follows.
 */
#include "console/distribution/pages/PageSWDistWiz3.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "console/distribution/pages/ListControls.h"
#include "console/distribution/SheetSWDistWiz.h"
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"
#include "platform/ui/control_id.h"

namespace quillane::distribution {
namespace {

constexpr const wchar_t* kGroupPageText =
    L"Next, select the client group containing the clients you wish to distribute the software package to.";

// The images of the Client Manager and of a group, each with the one shown
// while the item is selected.
constexpr int kManagerImage = 6;
constexpr int kManagerSelectedImage = 7;
constexpr int kGroupImage = 2;
constexpr int kGroupSelectedImage = 3;

// An empty child that lets an item be opened before its children are read.
void AddDummyChild(QTreeWidgetItem& item) { item.addChild(new QTreeWidgetItem()); }

// The placeholder is recognised as a first child that has no node attached; every real child gets
// one.
bool HasDummyChild(const QTreeWidgetItem& item) {
  return item.childCount() > 0 && ItemNode(item.child(0)) == nullptr;
}

}  // namespace

CPageSWDistWiz3::CPageSWDistWiz3(CSheetSWDistWiz& sheet) : CDistWizPage(sheet, IDD_SWDISTWIZ3) {
  setObjectName("pageSWDistWiz3");
  AddText(kGroupPageText, "text", IDC_PAGE_TEXT);
  m_tree = new QTreeWidget(this);
  m_tree->setObjectName("tree");
  tolmira::ui::SetControlId(m_tree, IDC_GROUP_TREE);
  m_tree->header()->hide();
  m_layout->addWidget(m_tree);
  connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnItemExpanding(item); });
}

void CPageSWDistWiz3::OnSetActive() {
  SetButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT);
  // The tree is built once, so later activations keep it along with its expansion state.
  if (m_tree->topLevelItemCount() > 0) return;
  CNode* manager = m_sheet.m_pDatabaseNode->FindNode(NODETYPE_CLIENT_MANAGER, 0);
  if (manager == nullptr) {
    m_sheet.ShowNullPointer();
    return;
  }
  auto* root = new QTreeWidgetItem(m_tree, {QString::fromWCharArray(manager->m_szName)});
  SetItemNode(*root, manager);
  root->setIcon(0, m_images.Icon(kManagerImage, kManagerSelectedImage));
  AddDummyChild(*root);
}

void CPageSWDistWiz3::OnItemExpanding(QTreeWidgetItem* item) {
  CNode* node = ItemNode(item);
  if (node == nullptr || !HasDummyChild(*item)) return;
  // The placeholder is removed first, so this work runs only once per item.
  delete item->takeChild(0);
  m_sheet.m_pComponentData->ExpandNode(node);
  // An item whose children are clients gets no child items and is left as a leaf.
  if (node->m_nChildItemType == NODETYPE_CLIENT) return;
  // Level counts node types from the Client Manager's, so the manager gives 0. Children get a
  // placeholder only at levels 0 and 1, and only when their own children are not clients, so the
  // children of a level-2 item can never open.
  const int level = node->m_nNodeType - NODETYPE_CLIENT_MANAGER;
  for (const auto& child : node->Children()) {
    auto* childItem = new QTreeWidgetItem(item, {QString::fromWCharArray(child->m_szName)});
    SetItemNode(*childItem, child.get());
    childItem->setIcon(0, m_images.Icon(kGroupImage, kGroupSelectedImage));
    if ((level == 0 || level == 1) && child->m_nChildItemType != NODETYPE_CLIENT) AddDummyChild(*childItem);
  }
}

int CPageSWDistWiz3::OnWizardNext() {
  CNode* group = ItemNode(m_tree->currentItem());
  if (group == nullptr) {
    m_sheet.ShowNullPointer();
    return tolmira::ui::kWizardStay;
  }
  m_sheet.m_pGroupNode = group;
  bool configurable = false;
  // A failed read keeps the page where it is, though the group has already been stored.
  if (!m_sheet.ReadImageConfigLine(configurable)) return tolmira::ui::kWizardStay;
  m_sheet.m_nPreviousPage = IDD_SWDISTWIZ3;
  // The 3A page follows only when the configuration allows it and the sheet holds that page.
  const bool imagePage = configurable && m_sheet.PageIndexOfId(IDD_SWDISTWIZ3A) >= 0;
  return imagePage ? IDD_SWDISTWIZ3A : IDD_SWDISTWIZ4;
}

}  // namespace quillane::distribution
