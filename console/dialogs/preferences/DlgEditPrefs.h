#pragma once
// Edit Preference (261): one run-time parameter of the Preferences folder,
// edited as a number within its limits or as Enable / Disable. OK changes
// only the item's PARAMTR column and queues RefreshParameters.
#include <QString>
#include <cstdint>
#include <string>

#include "console/dialogs/ConsoleDialog.h"

class CNode;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
struct PREFERENCEINFO;

namespace quillane {

class CSpinButtonCtrl;

inline constexpr int IDD_EDIT_PREFS = 261;
inline constexpr const wchar_t* kPreferencesHelpTopic = L"Configuration Manager/Preferences/Preferences.htm";
inline constexpr std::size_t kPreferenceValueChars = 5;

class CDlgEditPrefs : public CConsoleDialog {
 public:
  // `item`: a preference item of a kind edited as a number or as Enable /
  // Disable, with its preference record.
  CDlgEditPrefs(CNode* item, CComponentData* componentData, QWidget* parent = nullptr);

  std::wstring PromptText() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  bool IsOnOff() const;
  // The entered value; false after the range message.
  bool ReadValue(int& value);

  CNode* m_pNode;
  PREFERENCEINFO* m_pPreference = nullptr;
  std::int32_t m_nType = 0;
  std::wstring m_strName;
  int m_nMinimum = 0;
  int m_nMaximum = 0;

  QLabel* m_prompt = nullptr;
  QLabel* m_valueLabel = nullptr;
  QLineEdit* m_value = nullptr;
  CSpinButtonCtrl* m_spin = nullptr;
  QLabel* m_unit = nullptr;
  QRadioButton* m_enable = nullptr;
  QRadioButton* m_disable = nullptr;
  QCheckBox* m_enableCheck = nullptr;
};

}  // namespace quillane
