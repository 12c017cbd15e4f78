#pragma once
// What the console's modal dialogs with a Help button share: the row of
// Help (9), OK (1) and Cancel (2), the help topic shown through the scope
// pane, DoModal, which runs the dialog only when it initialised, and a
// width that shows the caption whole; and the browse button "&..." of any
// dialog.
#include <QDialog>
#include <string>

#include "platform/base/win_types.h"

class CComponentData;
class QBoxLayout;
class QPushButton;

namespace quillane {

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

  // Appends OK, Cancel and Help, right-aligned, to `layout`; OK runs OnOK.
  void AddButtonRow(QBoxLayout* layout);
  CComponentData* m_pComponentData;

 private:
  const wchar_t* m_helpTopic;
};

}  // namespace quillane
