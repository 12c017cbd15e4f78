#pragma once
// A tree whose items carry a three-state check box as their state image:
// 0 none, 1 unchecked, 2 checked, 3 partly checked. Changing an item's box
// passes the state to its direct children and up through its parents.
#include <QStringList>
#include <QTreeWidget>

#include "platform/base/win_types.h"

namespace quillane {

class CTreeCtrlX : public QTreeWidget {
 public:
  enum State { kNoCheckBox = 0, kUnchecked = 1, kChecked = 2, kPartlyChecked = 3 };
  enum Action { kCheck = 0, kUncheck = 1, kToggle = 2 };

  explicit CTreeCtrlX(QWidget* parent = nullptr);

  static int GetState(const QTreeWidgetItem* item);
  // Sets the state of `item` alone, without passing it on.
  static void SetState(QTreeWidgetItem* item, int state);

  BOOL SetCheckState(QTreeWidgetItem* item, int action);
  // Texts of the checked top-level items.
  void GetCheckedItems(QStringList& texts) const;
  // Texts of the checked second-level items below checked or partly checked
  // top-level items.
  void GetCheckedChildItems(QStringList& texts) const;
  void CheckAll();
  void UncheckAll();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // The item whose state icon is at `position` of the viewport, or null.
  QTreeWidgetItem* StateIconItemAt(const QPoint& position);
  bool ToggleAtStateIcon(const QPoint& position);
  static void UpdateParentsAfterCheck(QTreeWidgetItem* item);
  static void UpdateParentsAfterUncheck(QTreeWidgetItem* item);
};

}  // namespace quillane
