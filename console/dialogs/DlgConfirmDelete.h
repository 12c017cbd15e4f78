#pragma once
// The Confirm Delete dialog (282): asks before a node is removed from the
// console or deleted from the database, with a text made for the node's
// type. Yes, No and, for a selection of several nodes, Yes to All.
#include <QDialog>

#include "platform/base/win_types.h"

class CNode;
class QLabel;
class QPushButton;

namespace quillane {

inline constexpr int IDD_CONFIRM_DELETE = 282;
inline constexpr int IDC_YES_TO_ALL = 3;
inline constexpr int IDC_CONFIRM_TEXT = 360;

class CDlgConfirmDelete : public QDialog {
 public:
  // `hideYesToAll` for a single node.
  explicit CDlgConfirmDelete(bool hideYesToAll, QWidget* parent = nullptr);

  void SetNode(const CNode* node) { node_ = node; }

  // IDYES, IDNO or IDC_YES_TO_ALL. A node of a type that cannot be deleted
  // this way (or none) gives IDNO without showing anything.
  int DoModal();

  std::wstring MessageText() const;

 private:
  const CNode* node_ = nullptr;
  QLabel* text_ = nullptr;
  QPushButton* yesToAll_ = nullptr;
};

}  // namespace quillane
