#pragma once
// Message boxes: the Win32 button and icon flags, the caption rules of the
// system's programs, and a seam through which tests answer the boxes that
// would otherwise wait for a person.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/win_types.h"

class QMessageBox;
class QWidget;

namespace tolmira::ui {

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The caption of a box of a program: "<program> Error", "<program> Warning"
// or "<program> Information" after the box's icon, the program's name alone
// without an icon.
std::wstring MessageBoxCaption(std::wstring_view program, UINT type);

struct MessageBoxRequest {
  std::wstring text;
  std::wstring caption;
  UINT type = MB_OK;
};

// Shows a modal box and returns the button chosen (IDOK, IDCANCEL, IDYES,
// IDNO). An empty caption gives "Error", as Win32 does. Where nobody can
// see a window (the offscreen platform, as under a service manager), the
// box goes to standard error and its first button is the answer.
int MessageBox(QWidget* parent, std::wstring_view text, std::wstring_view caption, UINT type);

// The box MessageBox shows where a person sees it: the request's caption,
// icon and buttons, and its text as plain text, so that a text quoting a
// database text (a client's or a package's name) is shown as written and
// never read as markup.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const MessageBoxRequest& request);

// While set, MessageBox shows nothing and returns what the answerer says.
using MessageBoxAnswerer = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

}  // namespace tolmira::ui
