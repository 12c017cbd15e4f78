#include "console/distribution/pages/ListControls.h"

#include <QHeaderView>
#include <memory>

#include "console/util/text/ListSort.h"
#include "platform/ui/control_id.h"

namespace quillane::distribution {
namespace {

constexpr int kNodeRole = Qt::UserRole;

// The column a list was last sorted by, and in which direction. A type of
// this file's own: the snap-in, built with hidden visibility, shares no
// standard template instance (a shared bool's control block) with the
// libraries loaded beside it, whose copy the sanitizer's type check refuses.
struct SortState {
  int lastColumn = -1;
  bool ascending = true;
};

// Sorts by the clicked column; the same column again reverses the order.
void SortOnHeaderClicks(QTreeWidget* list) {
  auto state = std::make_shared<SortState>();
  QObject::connect(list->header(), &QHeaderView::sectionClicked, list, [list, state](int column) {
    state->ascending = column == state->lastColumn ? !state->ascending : true;
    state->lastColumn = column;
    TreeWidgetRows rows(*list);
    SortListItems(rows, column, state->ascending, 0, -1);
  });
}

}  // namespace

QTreeWidget* MakeListControl(QWidget* parent, const char* objectName, int id, std::initializer_list<ListColumn> columns,
                             bool multipleSelection) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(objectName);
  tolmira::ui::SetControlId(list, id);
  list->setRootIsDecorated(false);
  list->setSortingEnabled(false);
  list->setSelectionMode(multipleSelection ? QAbstractItemView::ExtendedSelection
                                           : QAbstractItemView::SingleSelection);
  QStringList titles;
  for (const ListColumn& column : columns) titles << QString::fromWCharArray(column.title);
  list->setHeaderLabels(titles);
  int index = 0;
  for (const ListColumn& column : columns) list->setColumnWidth(index++, column.width);
  list->header()->setSectionsClickable(true);
  list->header()->setStretchLastSection(false);
  SortOnHeaderClicks(list);
  return list;
}

void SetItemNode(QTreeWidgetItem& item, CNode* node) {
  item.setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
}

CNode* ItemNode(const QTreeWidgetItem* item) {
  return item != nullptr ? reinterpret_cast<CNode*>(item->data(0, kNodeRole).value<quintptr>()) : nullptr;
}

CNode* FocusedNode(const QTreeWidget& list) { return ItemNode(list.currentItem()); }

void SelectFirstWhenNone(QTreeWidget& list) {
  if (!list.selectedItems().isEmpty() || list.topLevelItemCount() == 0) return;
  list.setCurrentItem(list.topLevelItem(0));
  list.topLevelItem(0)->setSelected(true);
}

}  // namespace quillane::distribution
