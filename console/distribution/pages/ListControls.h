#pragma once
// The list controls of the wizard's pages: report-style lists with titled
// columns of fixed widths, sorted by a click on a column header (a second
// click on the same header reverses the order), whose rows carry a node or
// a row number as item data.
#include <QTreeWidget>
#include <initializer_list>
#include <utility>

class CNode;

namespace quillane::distribution {

struct ListColumn {
  const wchar_t* title;
  int width;
};

// A list with the columns, named `objectName` and given control id `id`.
QTreeWidget* MakeListControl(QWidget* parent, const char* objectName, int id, std::initializer_list<ListColumn> columns,
                             bool multipleSelection = false);

void SetItemNode(QTreeWidgetItem& item, CNode* node);
CNode* ItemNode(const QTreeWidgetItem* item);
// The focused row's node; null without one.
CNode* FocusedNode(const QTreeWidget& list);
// Selects and focuses the first row when no row is selected.
void SelectFirstWhenNone(QTreeWidget& list);

}  // namespace quillane::distribution
