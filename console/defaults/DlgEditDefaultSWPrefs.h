#pragma once
// CDlgEditDefaultSWPrefs (dialog 315, "Default Client Configuration
// Preferences"): whether default client configurations are used, and
// whether a changed client is re-imaged at once or at a time of day. OK
// stores the parameters and tells the services to read them again.
#include <QDialog>

class CComponentData;
class DbConnection;
class QCheckBox;
class QLabel;
class QRadioButton;
class QTimeEdit;

namespace quillane {

class CDlgEditDefaultSWPrefs : public QDialog {
 public:
  static constexpr int IDD = 315;

  CDlgEditDefaultSWPrefs(DbConnection* db, CComponentData* data, QWidget* parent = nullptr);

  // Before the dialog is shown: the parameters as stored; false (after the
  // last-error text) when they cannot be read.
  bool OnInitDialog();
  int exec() override;
  void accept() override;

 private:
  void UpdateTimeControls();

  DbConnection* db_;
  CComponentData* data_;
  QCheckBox* activate_;
  QRadioButton* immediately_;
  QRadioButton* atTime_;
  QLabel* timeLabel_;
  QTimeEdit* time_;
};

}  // namespace quillane
