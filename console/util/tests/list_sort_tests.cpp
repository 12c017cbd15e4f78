/*
 * Tests SortListItems on a two-column QTreeWidget through TreeWidgetRows. Whole rows, their
 * selection and any sub-range must move together.
 */
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "console/util/text/ListSort.h"

namespace quillane {
namespace {

// Each row stores its original index under Qt::UserRole so a row can be traced after sorting. The
// index is incremented before the check state is set, so row 0 is checked, row 1 unchecked, and so
// on.
void MakeList(QTreeWidget& list, const std::vector<std::pair<QString, QString>>& rows) {
  list.setColumnCount(2);
  list.setSelectionMode(QAbstractItemView::MultiSelection);
  int data = 0;
  for (const auto& [name, value] : rows) {
    auto* item = new QTreeWidgetItem(&list, QStringList{name, value});
    item->setData(0, Qt::UserRole, data++);
    item->setCheckState(0, data % 2 ? Qt::Checked : Qt::Unchecked);
  }
}

std::vector<std::wstring> Column(QTreeWidget& list, int column) {
  std::vector<std::wstring> texts;
  for (int i = 0; i < list.topLevelItemCount(); ++i) texts.push_back(list.topLevelItem(i)->text(column).toStdWString());
  return texts;
}

TEST(ListSort, SortsWholeRowsByColumnAndDirection) {
  const std::vector<std::pair<QString, QString>> rows{{"b", "2"}, {"a", "1"}, {"D", "4"}, {"c", "3"}, {"a", "0"}};
  // Each case holds column, ascending, first, last and the expected first column, where last -1
  // means the last row. The comparison is case-sensitive: "D" sorts before "a". In the last case
  // only rows 2 to 4 (D, c, a) are sorted, giving D, a, c after b and a.
  const std::tuple<int, bool, int, int, std::vector<std::wstring>> cases[] = {
      {0, true, 0, -1, {L"D", L"a", L"a", L"b", L"c"}},
      {0, false, 0, -1, {L"c", L"b", L"a", L"a", L"D"}},
      {1, true, 0, -1, {L"a", L"a", L"b", L"c", L"D"}},
      {0, true, 2, 4, {L"b", L"a", L"D", L"a", L"c"}},
  };
  for (const auto& [column, ascending, first, last, expected] : cases) {
    QTreeWidget list;
    MakeList(list, rows);
    list.topLevelItem(2)->setSelected(true);  // the row "D"
    TreeWidgetRows sortable(list);
    ASSERT_TRUE(SortListItems(sortable, column, ascending, first, last));
    EXPECT_EQ(Column(list, 0), expected) << column << ascending;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = list.topLevelItem(i);
      // Both cells must match the original row named by the stored index, so the cells of a row
      // move together.
      const auto& original = rows[static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt())];
      EXPECT_EQ(item->text(0), original.first);
      EXPECT_EQ(item->text(1), original.second);
      // The selection follows the row "D" to its new place.
      EXPECT_EQ(item->isSelected(), item->text(0) == "D");
    }
  }
}

TEST(ListSort, RefusesBadColumnsAndShortRanges) {
  QTreeWidget list;
  MakeList(list, {{"b", "2"}, {"a", "1"}});
  TreeWidgetRows sortable(list);
  // Column 2 does not exist in two columns, 1 to 1 is a single row, and 5 is past the end. Each
  // call fails and the order stays b, a.
  EXPECT_FALSE(SortListItems(sortable, 2, true, 0, -1));
  EXPECT_FALSE(SortListItems(sortable, 0, true, 1, 1));
  EXPECT_FALSE(SortListItems(sortable, 0, true, 0, 5));
  EXPECT_EQ(Column(list, 0), (std::vector<std::wstring>{L"b", L"a"}));
}

}  // namespace
}  // namespace quillane
