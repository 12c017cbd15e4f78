#pragma once
// "Edit Update" (255): reschedules a pending update item: now, at the
// client's next boot, or at a date and time no earlier than the moment the
// dialog opened. OK stores the update and gives the node its record again.
#include <QDialog>

#include "platform/time/datetime.h"

class CComponentData;
class CNode;
class QDateEdit;
class QLabel;
class QRadioButton;
class QTimeEdit;

namespace quillane {

inline constexpr int IDD_EDIT_UPDATE = 255;

class CDlgEditUpdate : public QDialog {
 public:
  CDlgEditUpdate(CNode* node, CComponentData* componentData, QWidget* parent = nullptr);

  // -1 without showing anything when an object is missing (after the
  // null-pointer box), else IDOK or IDCANCEL.
  int DoModal();

 protected:
  void accept() override;

 private:
  bool OnInitDialog();
  void EnablePickers(bool enable);

  QLabel* timeLabel_;
  QLabel* dateLabel_;
  QLabel* package_;
  QLabel* client_;
  QTimeEdit* time_;
  QDateEdit* date_;
  QRadioButton* now_;
  QRadioButton* nextBoot_;
  QRadioButton* scheduled_;
  tolmira::time::DateTime m_openedAt;
  CNode* m_pNode;
  CComponentData* m_pComponentData;
};

}  // namespace quillane
