/*
 * Sorts a list's rows by the text of one column with a recursive quicksort. The sort reads texts
 * and swaps rows only through the SortableRows interface, and a QTreeWidget's top-level items are
 * adapted to that interface. Texts compare by wide character codes, and descending order comes
 * from swapping the comparison's arguments.
 */
#include "console/util/text/ListSort.h"

#include <QTreeWidget>
#include <utility>

namespace quillane {
namespace {

void QuickSort(SortableRows& rows, int column, bool ascending, int low, int high) {
  // The middle row's text is copied, so the pivot stays fixed while swaps move that row.
  const std::wstring pivot = rows.Text((low + high) / 2, column);
  const auto before = [ascending](const std::wstring& a, const std::wstring& b) { return ascending ? a < b : b < a; };
  int left = low;
  int right = high;
  while (left <= right) {
    while (left < high && before(rows.Text(left, column), pivot)) ++left;
    while (right > low && before(pivot, rows.Text(right, column))) --right;
    // Rows of equal text are not swapped, yet left and right still move on, so the loop always
    // ends.
    if (left <= right) {
      if (rows.Text(left, column) != rows.Text(right, column)) rows.SwapRows(left, right);
      ++left;
      --right;
    }
  }
  // After the loop right is below left, so each recursive range is strictly smaller than
  // low..high.
  if (low < right) QuickSort(rows, column, ascending, low, right);
  if (left < high) QuickSort(rows, column, ascending, left, high);
}

}  // namespace

bool SortListItems(SortableRows& rows, int column, bool ascending, int first, int last) {
  // On an empty list this makes last -1, and the range check below returns false.
  if (last == -1) last = rows.RowCount() - 1;
  if (column < 0 || column >= rows.ColumnCount()) return false;
  if (first < 0 || last >= rows.RowCount() || last - first < 1) return false;
  QuickSort(rows, column, ascending, first, last);
  return true;
}

int TreeWidgetRows::RowCount() const { return list_.topLevelItemCount(); }

int TreeWidgetRows::ColumnCount() const { return list_.columnCount(); }

std::wstring TreeWidgetRows::Text(int row, int column) const {
  return list_.topLevelItem(row)->text(column).toStdWString();
}

// The items themselves change places, so that everything a row holds moves
// with it; the selection, which the widget keeps apart, is carried over.
void TreeWidgetRows::SwapRows(int a, int b) {
  // With a below b, taking b out first keeps a's index valid. Inserting at a and then at b puts
  // each item in the slot the other left.
  if (a > b) std::swap(a, b);
  const bool a_selected = list_.topLevelItem(a)->isSelected();
  const bool b_selected = list_.topLevelItem(b)->isSelected();
  QTreeWidgetItem* item_b = list_.takeTopLevelItem(b);
  QTreeWidgetItem* item_a = list_.takeTopLevelItem(a);
  list_.insertTopLevelItem(a, item_b);
  list_.insertTopLevelItem(b, item_a);
  item_b->setSelected(b_selected);
  item_a->setSelected(a_selected);
}

}  // namespace quillane
