#pragma once
// Sorting the rows of a list control by the text of one column: a quicksort
// by character codes that moves whole rows (every column's text, image,
// item data and state).
#include <string>

class QTreeWidget;

namespace quillane {

// The rows of a list control as the sort sees them.
class SortableRows {
 public:
  virtual ~SortableRows() = default;
  virtual int RowCount() const = 0;
  virtual int ColumnCount() const = 0;  // the header's item count
  virtual std::wstring Text(int row, int column) const = 0;
  virtual void SwapRows(int a, int b) = 0;
};

// Sorts rows first..last (-1 = the last row). False when the column is not
// below the column count or the range holds fewer than two rows.
bool SortListItems(SortableRows& rows, int column, bool ascending, int first, int last);

// The top-level items of a tree widget used as a list control.
class TreeWidgetRows : public SortableRows {
 public:
  explicit TreeWidgetRows(QTreeWidget& list) : list_(list) {}
  int RowCount() const override;
  int ColumnCount() const override;
  std::wstring Text(int row, int column) const override;
  void SwapRows(int a, int b) override;

 private:
  QTreeWidget& list_;
};

}  // namespace quillane
