#pragma once
// "Edit Software Category" (283): a category node's name and description,
// read-only, and its Active box, which only an administrator may change. OK
// hands the changed record back; the command handler stores it.
#include <QDialog>

#include "console/packages/PackageControls.h"
#include "dbserver/com/IDatabaseComponent.h"

class CComponentData;
class CNode;

namespace quillane {

inline constexpr int IDD_NEW_SWCAT = 283;

class CDlgNewSWCat : public QDialog {
 public:
  CDlgNewSWCat(CNode* node, CComponentData* componentData, QWidget* parent = nullptr);

  // -1 without showing anything when an object is missing (after the
  // null-pointer box), else IDOK or IDCANCEL.
  int DoModal();
  // The category record with the chosen Active flag, after OK.
  const SWCATINFO& Category() const { return m_category; }

 protected:
  void accept() override;

 private:
  bool OnInitDialog();

  ItemFields fields_{};
  CNode* m_pNode;
  SWCATINFO m_category;
  CComponentData* m_pComponentData;
};

}  // namespace quillane
