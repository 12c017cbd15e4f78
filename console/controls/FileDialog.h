#pragma once
// The file dialogs of the console's dialogs: open or save, a filter in the
// form "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", a default
// extension, an initial folder and the flags the console uses. The dialog is
// modal, so tests answer it as they answer any other.
#include <QString>
#include <QStringList>
#include <string>

#include "platform/base/win_types.h"

class QWidget;

namespace quillane {

// The folder a file dialog opens in: the remembered one while it exists,
// else the platform root, where the installation's folders and shares are
// (never the program's current folder).
QString StartFolder(const std::wstring& remembered);

inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
inline constexpr DWORD OFN_HIDEREADONLY = 0x4;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;

class CFileDialog {
 public:
  // `open`: an open-file dialog, else a save dialog.
  CFileDialog(bool open, std::wstring defaultExtension, std::wstring filter, DWORD flags, QWidget* owner = nullptr);

  // The folder it opens in, when it still exists (StartFolder).
  void SetInitialFolder(std::wstring folder) { initialFolder_ = std::move(folder); }

  // IDOK with a file chosen, IDCANCEL otherwise.
  int DoModal();
  std::wstring GetPathName() const { return path_; }

  // The filter as the dialog's name filters: "Text Files (*.txt)" ...
  static QStringList NameFilters(const std::wstring& filter);

 private:
  bool open_;
  std::wstring defaultExtension_;
  std::wstring filter_;
  DWORD flags_;
  QWidget* owner_;
  std::wstring initialFolder_;
  std::wstring path_;
};

}  // namespace quillane
