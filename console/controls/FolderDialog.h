#pragma once
// A folder browser: starts at an initial folder, shows the current choice
// in its status line and gives the chosen file-system folder.
#include <QString>
#include <optional>

#include "platform/base/win_types.h"

class QFileDialog;
class QLabel;
class QWidget;

namespace quillane {

inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x1;
inline constexpr UINT BIF_STATUSTEXT = 0x4;

class CFolderDialog {
 public:
  static constexpr int kMaxPath = 260;
  static constexpr int kStatusChars = 35;

  CFolderDialog(std::optional<QString> initialFolder, UINT flags, QWidget* owner = nullptr);
  virtual ~CFolderDialog();
  CFolderDialog(const CFolderDialog&) = delete;
  CFolderDialog& operator=(const CFolderDialog&) = delete;

  // IDOK with the chosen folder, IDCANCEL when cancelled or the choice is
  // not a file-system folder.
  virtual int DoModal();
  // The chosen folder, the initial folder while nothing was chosen.
  QString GetFolderPath() const { return selected_; }
  UINT Flags() const { return flags_; }

  // A path as the status line shows it: at most 35 characters, then "...".
  static QString StatusText(const QString& path);

 protected:
  virtual void OnInitialized();
  virtual void OnSelChanged(const QString& path);

 private:
  void SetStatusText(const QString& path);

  QWidget* owner_;
  UINT flags_;
  QString initial_;
  QString selected_;
  QFileDialog* browser_ = nullptr;  // while the browser is open
  QLabel* status_ = nullptr;
};

}  // namespace quillane
