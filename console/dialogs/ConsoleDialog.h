#pragma once
// What the console's modal dialogs with a Help button share: the row of
// Help (9), OK (1) and Cancel (2), the help topic shown through the scope
// pane, and DoModal, which runs the dialog only when it initialised; and
// the browse button "&..." of any dialog.
#include <QDialog>
#include <string>

#include "platform/base/win_types.h"

class CComponentData;
class QBoxLayout;
class QPushButton;

namespace quillane {

inline constexpr int IDC_HELP_BUTTON = 9;
inline constexpr UINT kHelpIcon = 299;
inline constexpr UINT kBrowseIcon = 336;

// A browse button "&..." with the browse icon.
QPushButton* MakeBrowseButton(QWidget* parent, const char* objectName);

class CConsoleDialog : public QDialog {
 public:
  // The dialog's id, object name and caption, and the topic its Help button
  // shows through `componentData`.
  CConsoleDialog(int dialogId, const char* objectName, const QString& caption, CComponentData* componentData,
                 const wchar_t* helpTopic, QWidget* parent);

  // -1 without showing anything when OnInitDialog refused; otherwise IDOK
  // once OnOK accepted, IDCANCEL when cancelled.
  int DoModal();

 protected:
  // Fills the controls before the dialog is shown; false when it cannot.
  virtual bool OnInitDialog() = 0;
  // OK: checks and stores; calls accept() only when the dialog may close.
  virtual void OnOK() = 0;

  // Appends Help, OK and Cancel, right-aligned, to `layout`.
  void AddButtonRow(QBoxLayout* layout);
  CComponentData* m_pComponentData;

 private:
  void OnHelp();

  const wchar_t* m_helpTopic;
};

}  // namespace quillane
