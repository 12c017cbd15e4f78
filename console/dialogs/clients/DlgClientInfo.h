#pragma once
// The Change Client Information dialog (314): a client's computer name,
// location, contact and custom fields, edited in the caller's record, and
// whether the client reboots at once. Storing the record and rebooting the
// client belong to the caller.
#include <QDialog>
#include <array>

#include "dbserver/operations/Records.h"

class CComponentData;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace quillane {

inline constexpr int IDD_CLIENT_INFO = 314;
inline constexpr int IDC_REBOOT_NOW = 391;
inline constexpr int IDC_REBOOT_NOTE = 300;

class CDlgClientInfo : public QDialog {
 public:
  CDlgClientInfo(CLIENTINFO& client, CComponentData* scope, QWidget* parent = nullptr);

  // IDOK with the record changed, or IDCANCEL with it untouched.
  int DoModal();
  bool RebootImmediately() const { return reboot_; }
  std::wstring NoteText() const;

 protected:
  void accept() override;

 private:
  void ShowNote();

  CLIENTINFO& client_;
  CComponentData* scope_;
  QLineEdit* nameEdit_ = nullptr;
  QLineEdit* locationEdit_ = nullptr;
  QLineEdit* contactEdit_ = nullptr;
  std::array<QLineEdit*, 3> customEdits_{};
  QCheckBox* rebootBox_ = nullptr;
  QLabel* note_ = nullptr;
  bool reboot_ = true;
};

}  // namespace quillane
