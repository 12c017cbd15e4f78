#pragma once
// The information dialog (251): a message with an icon and, for a named
// warning, a "Show this message again." box whose choice is kept in the
// registry under the Warnings key; the dialog is wide enough to show its
// caption whole.
#include <QDialog>
#include <optional>
#include <string>

#include "platform/base/win_types.h"

class QCheckBox;
class QLabel;

namespace quillane {

inline constexpr int IDD_INFORMATION = 251;
inline constexpr int IDC_INFO_ICON = 289;
inline constexpr int IDC_SHOW_AGAIN = 321;
inline constexpr int IDC_INFO_TEXT = 360;

class CDlgInformation : public QDialog {
 public:
  CDlgInformation(UINT textId, std::optional<std::wstring> warningName, UINT captionId, UINT iconId,
                  QWidget* parent = nullptr);
  CDlgInformation(UINT textId, UINT firstArgumentId, std::optional<std::wstring> warningName, UINT captionId,
                  UINT iconId, QWidget* parent = nullptr);
  CDlgInformation(std::wstring text, std::optional<std::wstring> warningName, UINT captionId, UINT iconId,
                  QWidget* parent = nullptr);

  // The second string put into the text format after the first argument.
  void SetSecondArgumentId(UINT id) { secondArgumentId_ = id; }

  // -1 without showing anything when the warning was turned off, else the
  // dialog's result.
  int DoModal();

  // The message as the dialog shows it.
  std::wstring MessageText() const;

 protected:
  void accept() override;

 private:
  void OnInitDialog();

  std::wstring text_;
  BOOL showAgain_ = TRUE;
  UINT captionId_ = 0;
  UINT textId_ = 0;
  UINT firstArgumentId_ = 0;
  UINT secondArgumentId_ = 0;
  UINT iconId_ = 0;
  std::optional<std::wstring> warningName_;

  QLabel* icon_ = nullptr;
  QLabel* message_ = nullptr;
  QCheckBox* showAgainBox_ = nullptr;
};

}  // namespace quillane
