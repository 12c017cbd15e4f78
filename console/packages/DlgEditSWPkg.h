#pragma once
// "Edit Software Package" (254): a package item's name and description,
// read-only, and its Active box, which only an administrator may change. OK
// stores the flag in the package row.
#include <QDialog>

#include "console/packages/PackageControls.h"

class CComponentData;
class CNode;

namespace quillane {

inline constexpr int IDD_EDIT_SWPKG = 254;

class CDlgEditSWPkg : public QDialog {
 public:
  CDlgEditSWPkg(CNode* node, CComponentData* componentData, QWidget* parent = nullptr);

  // -1 without showing anything when an object is missing (after the
  // null-pointer box), else the dialog's result: IDOK or IDCANCEL.
  int DoModal();

 protected:
  void accept() override;

 private:
  bool OnInitDialog();

  ItemFields fields_{};
  CNode* m_pNode;
  CComponentData* m_pComponentData;
};

}  // namespace quillane
