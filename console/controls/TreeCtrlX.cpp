/*
 * Adds tri-state check boxes to a QTreeWidget. Each item's own state is stored under a private
 * data role and shown through the check-state role. SetCheckState applies an action to an item and
 * its direct children, then walks up the parents to mark them checked, partly checked or
 * unchecked. Clicks on the indicator and the space key go through SetCheckState instead of the
 * view's own toggling, so the stored and shown states stay in step.
 */
#include "console/controls/TreeCtrlX.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace quillane {

namespace {

constexpr int kStateRole = Qt::UserRole + 0x51;

// Any state other than checked or partly checked is shown as unchecked.
Qt::CheckState ShownState(int state) {
  switch (state) {
    case CTreeCtrlX::kChecked: return Qt::Checked;
    case CTreeCtrlX::kPartlyChecked: return Qt::PartiallyChecked;
    default: return Qt::Unchecked;
  }
}

bool IsCheckedOrPartly(int state) { return state == CTreeCtrlX::kChecked || state == CTreeCtrlX::kPartlyChecked; }

int NewState(int current, int action) {
  switch (action) {
    case CTreeCtrlX::kCheck: return CTreeCtrlX::kChecked;
    case CTreeCtrlX::kUncheck: return CTreeCtrlX::kUnchecked;
    // Toggling turns partly checked into checked. Any other state stays as it is.
    case CTreeCtrlX::kToggle:
      if (current == CTreeCtrlX::kUnchecked || current == CTreeCtrlX::kPartlyChecked) return CTreeCtrlX::kChecked;
      if (current == CTreeCtrlX::kChecked) return CTreeCtrlX::kUnchecked;
      return current;
    default: return current;
  }
}

}  // namespace

CTreeCtrlX::CTreeCtrlX(QWidget* parent) : QTreeWidget(parent) { setHeaderHidden(true); }

int CTreeCtrlX::GetState(const QTreeWidgetItem* item) { return item->data(0, kStateRole).toInt(); }

void CTreeCtrlX::SetState(QTreeWidgetItem* item, int state) {
  item->setData(0, kStateRole, state);
  // An empty check role removes the box from the view.
  if (state == kNoCheckBox)
    item->setData(0, Qt::CheckStateRole, QVariant());
  else
    item->setData(0, Qt::CheckStateRole, ShownState(state));
}

BOOL CTreeCtrlX::SetCheckState(QTreeWidgetItem* item, int action) {
  if (!item) return FALSE;
  const int current = GetState(item);
  // Checking a checked item, or unchecking an unchecked or partly checked one, returns TRUE
  // without touching its children or parents.
  if (action == kCheck && current == kChecked) return TRUE;
  if (action == kUncheck && (current == kUnchecked || current == kPartlyChecked)) return TRUE;
  const int state = NewState(current, action);

  SetState(item, state);
  // Only direct children take the new state; grandchildren keep theirs.
  for (int i = 0; i < item->childCount(); ++i) SetState(item->child(i), state);

  if (IsCheckedOrPartly(state))
    UpdateParentsAfterCheck(item);
  else if (state == kUnchecked)
    UpdateParentsAfterUncheck(item);
  return TRUE;
}

void CTreeCtrlX::UpdateParentsAfterCheck(QTreeWidgetItem* item) {
  for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent()) {
    const int state = GetState(parent);
    // Parents that are already checked, or have no box, are skipped, and the walk goes on to the
    // grandparent.
    if (state != kUnchecked && state != kPartlyChecked) continue;
    bool allChecked = true;
    // Example: children checked, checked, unchecked make the parent partly checked; all three
    // checked make it checked.
    for (int i = 0; i < parent->childCount() && allChecked; ++i) allChecked = GetState(parent->child(i)) == kChecked;
    SetState(parent, allChecked ? kChecked : kPartlyChecked);
  }
}

void CTreeCtrlX::UpdateParentsAfterUncheck(QTreeWidgetItem* item) {
  for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent()) {
    // The walk stops at the first parent that still has a checked or partly checked child and
    // marks it partly checked; higher parents keep their states. Otherwise a checked or partly
    // checked parent becomes unchecked and the walk goes on.
    bool anyChecked = false;
    for (int i = 0; i < parent->childCount() && !anyChecked; ++i)
      anyChecked = IsCheckedOrPartly(GetState(parent->child(i)));
    if (anyChecked) {
      SetState(parent, kPartlyChecked);
      return;
    }
    if (IsCheckedOrPartly(GetState(parent))) SetState(parent, kUnchecked);
  }
}

void CTreeCtrlX::GetCheckedItems(QStringList& texts) const {
  // Only top-level items are read; children are ignored.
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (GetState(topLevelItem(i)) == kChecked) texts << topLevelItem(i)->text(0);
}

void CTreeCtrlX::GetCheckedChildItems(QStringList& texts) const {
  for (int i = 0; i < topLevelItemCount(); ++i) {
    const QTreeWidgetItem* top = topLevelItem(i);
    // Children are read only under a top item that is checked or partly checked, and grandchildren
    // are never read.
    if (!IsCheckedOrPartly(GetState(top))) continue;
    for (int j = 0; j < top->childCount(); ++j)
      if (GetState(top->child(j)) == kChecked) texts << top->child(j)->text(0);
  }
}

void CTreeCtrlX::CheckAll() {
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = topLevelItem(i);
    // Checking the top item already checks its children. The inner loop covers children skipped
    // when the top item was checked already.
    SetCheckState(top, kCheck);
    for (int j = 0; j < top->childCount(); ++j)
      if (GetState(top->child(j)) != kChecked) SetCheckState(top->child(j), kCheck);
  }
}

void CTreeCtrlX::UncheckAll() {
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = topLevelItem(i);
    // Unchecking the last checked child clears a checked or partly checked top item through the
    // parent update.
    for (int j = 0; j < top->childCount(); ++j)
      if (GetState(top->child(j)) == kChecked) SetCheckState(top->child(j), kUncheck);
    if (GetState(top) == kChecked) SetCheckState(top, kUncheck);
  }
}

QTreeWidgetItem* CTreeCtrlX::StateIconItemAt(const QPoint& position) {
  QTreeWidgetItem* item = itemAt(position);
  // Items without a box have no indicator to hit.
  if (!item || GetState(item) == kNoCheckBox) return nullptr;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualItemRect(item);
  // Forcing the check-indicator feature lets the style report the indicator's rectangle for this
  // item.
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  const QRect icon = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
  return icon.contains(position) ? item : nullptr;
}

bool CTreeCtrlX::ToggleAtStateIcon(const QPoint& position) {
  QTreeWidgetItem* item = StateIconItemAt(position);
  if (!item) return false;
  SetCheckState(item, kToggle);
  return true;
}

void CTreeCtrlX::mousePressEvent(QMouseEvent* event) {
  // A left press on the indicator toggles the box and is consumed; anything else goes to the view.
  if (event->button() == Qt::LeftButton && ToggleAtStateIcon(event->position().toPoint())) return;
  QTreeWidget::mousePressEvent(event);
}

// The press on a state icon has toggled the box; the view's own release
// there would toggle the box shown once more, apart from the state kept.
void CTreeCtrlX::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && StateIconItemAt(event->position().toPoint())) return;
  QTreeWidget::mouseReleaseEvent(event);
}

void CTreeCtrlX::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click on the indicator toggles again and is consumed, so the view does not also act
  // on it.
  if (event->button() == Qt::LeftButton && ToggleAtStateIcon(event->position().toPoint())) return;
  QTreeWidget::mouseDoubleClickEvent(event);
}

void CTreeCtrlX::keyPressEvent(QKeyEvent* event) {
  // Space toggles the current item through SetCheckState, so its children and parents follow.
  if (event->key() == Qt::Key_Space && currentItem()) {
    SetCheckState(currentItem(), kToggle);
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

}  // namespace quillane
