#pragma once
// VNC Viewer Location (327): asks for the path of the VNC viewer program
// when none is registered. OK closes only on a path that ends in "exe".
// The location is only asked for and stored: the console shows a terminal
// through its web page and starts no viewer.
#include <QDialog>
#include <string>

class QLineEdit;

namespace quillane {

inline constexpr int IDD_VNC_LOCATION = 327;
inline constexpr const wchar_t* kVNCViewerFilter = L"VNC Viewer (vncviewer.exe)|vncviewer.exe|All Files (*.*)|*.*||";

class CDlgVNCLocation : public QDialog {
 public:
  explicit CDlgVNCLocation(QWidget* parent = nullptr);

  // IDOK or IDCANCEL.
  int DoModal();
  std::wstring Location() const;

 private:
  void OnBrowse();
  void OnOK();

  QLineEdit* m_location = nullptr;
};

// The registered viewer location ("VNCPath"); when it is missing or empty,
// the dialog asks for one and OK stores it. False when it was cancelled.
bool EnsureVNCViewerLocation(QWidget* parent);

}  // namespace quillane
