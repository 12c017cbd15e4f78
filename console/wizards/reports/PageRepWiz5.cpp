/*
 * Builds the group page of a client listing as a tree whose top item is the Client Manager node of
 * the current database. Each item carries its CNode pointer and its closed image index in item
 * data. An item that may hold groups gets one blank placeholder child, and expanding the item
 * replaces that child with the node's groups, read through the scope object. The current item's
 * node is kept as the choice, and Finish hands it to the sheet, which stores the listing.
 */
#include "console/wizards/reports/PageRepWiz5.h"

#include <QTreeWidget>
#include <QVBoxLayout>

#include "console/controls/ScopeImages.h"
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"
#include "console/wizards/WizardControls.h"
#include "console/wizards/reports/PageRepWiz2.h"
#include "console/wizards/reports/SheetReportWiz.h"

namespace quillane {

namespace {

constexpr int kNodeRole = Qt::UserRole;
// The item's closed image in the scope strip; the open one follows it.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kClientManagerImage = 6;
constexpr int kGroupImage = 2;
constexpr int kStripImageSize = 16;

CNode* NodeOf(const QTreeWidgetItem* item) {
  // An item without a stored node, such as a placeholder, yields null.
  return item != nullptr ? static_cast<CNode*>(item->data(0, kNodeRole).value<void*>()) : nullptr;
}

// The item shows the node's name and, closed, the image; it carries the node.
QTreeWidgetItem* ShowNode(QTreeWidgetItem* item, CNode* node, int image) {
  item->setText(0, QString::fromWCharArray(node->m_szName));
  item->setData(0, kNodeRole, QVariant::fromValue(static_cast<void*>(node)));
  item->setData(0, kImageRole, image);
  return item;
}

// The blank child that lets an item be expanded before its groups are read.
void AddPlaceholder(QTreeWidgetItem* item) { new QTreeWidgetItem(item, QStringList(QString())); }

bool IsPlaceholder(const QTreeWidgetItem* item) { return item != nullptr && NodeOf(item) == nullptr; }

bool ListsClients(const CNode& node) { return node.m_nChildItemType == NODETYPE_CLIENT; }

}  // namespace

CPageRepWiz5::CPageRepWiz5(CSheetReportWiz& sheet) : CReportWizardPage(sheet, IDD_REPORT_WIZARD_5) {
  m_tree = Named(new QTreeWidget(this), "groups");
  m_tree->setHeaderHidden(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Instructions(tr("Choose the group whose clients the report lists.  The groups are those of the "
                                    "current view.")));
  layout->addWidget(m_tree);
  m_tree->setIconSize(QSize(kStripImageSize, kStripImageSize));
  connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    OnItemExpanding(item);
    ShowImage(item);
  });
  connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { ShowImage(item); });
  // The choice follows the current item, so the root selected in AddClientManager is the default.
  connect(m_tree, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { m_pChosenNode = NodeOf(item); });
}

void CPageRepWiz5::ShowImage(QTreeWidgetItem* item) {
  // A group's closed image is 2, so an expanded group shows image 3.
  const int image = item->data(0, kImageRole).toInt() + (item->isExpanded() ? 1 : 0);
  item->setIcon(0, m_images.Icon(image));
}

void CPageRepWiz5::AddClientManager() {
  // The tree is built once; coming back to this page keeps the earlier expansions and choice.
  if (m_tree->topLevelItemCount() != 0) return;
  const CNode* current = m_sheet.Scope()->GetCurrentNode();
  CNode* manager = current != nullptr ? current->FindNode(NODETYPE_CLIENT_MANAGER, 0) : nullptr;
  if (manager == nullptr) return;
  QTreeWidgetItem* root = ShowNode(new QTreeWidgetItem(m_tree), manager, kClientManagerImage);
  ShowImage(root);
  AddPlaceholder(root);
  // The whole view until a group is chosen.
  m_tree->setCurrentItem(root);
}

void CPageRepWiz5::OnSetActive() {
  AddClientManager();
  m_sheet.SetWizardButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_FINISH);
}

int CPageRepWiz5::OnWizardBack() { return IDD_REPORT_WIZARD_2; }

bool CPageRepWiz5::OnWizardFinish() {
  m_sheet.m_pGroupNode = m_pChosenNode;
  m_sheet.CreateClientReport();
  return true;
}

void CPageRepWiz5::OnItemExpanding(QTreeWidgetItem* item) {
  // Only the first expansion finds the placeholder; later expansions find real items or none and
  // do nothing.
  if (item == nullptr || !IsPlaceholder(item->child(0))) return;
  delete item->takeChild(0);
  FillGroupLevel(NodeOf(item), item);
}

bool CPageRepWiz5::FillGroupLevel(CNode* node, QTreeWidgetItem* parent) {
  CComponentData* scope = m_sheet.Scope();
  // A node whose children are clients ends the tree, so its clients are never shown.
  if (node == nullptr || ListsClients(*node)) return false;
  if (!scope->GetCurrentViewInfo(false, node)) return false;
  // A node the scope pane has expanded holds its groups already.
  if (!node->m_bChildrenBuilt && !node->m_bExpanded) {
    // The level passed is the distance of the node's type from the Client Manager's type.
    if (!scope->PopulateClientTree(node, node->m_nNodeType - NODETYPE_CLIENT_MANAGER, false)) return false;
    node->m_bChildrenBuilt = true;
  }
  bool added = false;
  for (const auto& child : node->Children()) {
    // Clients among the children are skipped; only groups become items.
    if (child->m_nNodeType == NODETYPE_CLIENT) continue;
    QTreeWidgetItem* item = ShowNode(new QTreeWidgetItem(parent), child.get(), kGroupImage);
    ShowImage(item);
    const bool upperLevel = child->m_nNodeType == NODETYPE_GROUP_LEVEL1 || child->m_nNodeType == NODETYPE_GROUP_LEVEL2;
    // Only first- and second-level groups that do not list clients get a placeholder, so deeper
    // items cannot be expanded.
    if (upperLevel && !ListsClients(*child)) AddPlaceholder(item);
    added = true;
  }
  return added;
}

}  // namespace quillane
