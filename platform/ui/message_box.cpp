/*
 * Maps Win32-style message box flags onto a QMessageBox: the low four bits choose the buttons, the
 * next four the icon and caption suffix. MessageBox first hands the request to a registered
 * answerer under the lock. Failing that, on the offscreen platform it writes the box to standard
 * error and answers with the first button. Otherwise it runs a modal box and turns the clicked Qt
 * button back into an ID code.
 */
#include "platform/ui/message_box.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>
#include <mutex>

#include "platform/text/format.h"
#include "platform/text/text.h"

namespace tolmira::ui {

namespace {

constexpr UINT kButtonMask = 0xF;
constexpr UINT kIconMask = 0xF0;

// Guards g_answerer, which SetMessageBoxAnswerer may replace while MessageBox reads it.
std::mutex g_answererLock;
MessageBoxAnswerer g_answerer;

QMessageBox::Icon IconOf(UINT type) {
  switch (type & kIconMask) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

std::wstring MessageBoxCaption(std::wstring_view program, UINT type) {
  switch (type & kIconMask) {
    // For example, program "Tolmira" with MB_ICONERROR gives "Tolmira Error"; MB_ICONQUESTION has
    // no case here and keeps the bare name.
    case MB_ICONERROR: return text::format(L"%s Error", program);
    case MB_ICONWARNING: return text::format(L"%s Warning", program);
    case MB_ICONINFORMATION: return text::format(L"%s Information", program);
    default: return std::wstring(program);
  }
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
  const std::lock_guard guard(g_answererLock);
  g_answerer = std::move(answerer);
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const MessageBoxRequest& request) {
  auto box = std::make_unique<QMessageBox>(IconOf(request.type), QString::fromStdWString(request.caption),
                                           QString::fromStdWString(request.text), QMessageBox::NoButton, parent);
  box->setTextFormat(Qt::PlainText);
  // MB_OK and any unlisted button code get a single OK button.
  switch (request.type & kButtonMask) {
    case MB_OKCANCEL: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNO: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box->setStandardButtons(QMessageBox::Ok); break;
  }
  return box;
}

int MessageBox(QWidget* parent, std::wstring_view text, std::wstring_view caption, UINT type) {
  MessageBoxRequest request{std::wstring(text), caption.empty() ? L"Error" : std::wstring(caption), type};
  {
    const std::lock_guard guard(g_answererLock);
    // The answerer sees the caption already defaulted to "Error", and no box is built.
    if (g_answerer) return g_answerer(request);
  }
  if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
    std::fprintf(stderr, "%s: %s\n", text::narrow(request.caption).c_str(), text::narrow(request.text).c_str());
    // Only MB_YESNO answers IDYES; OK, OK/Cancel and any other button code answer IDOK.
    return (type & kButtonMask) == MB_YESNO ? IDYES : IDOK;
  }
  const std::unique_ptr<QMessageBox> box = MakeMessageBox(parent, request);
  // Any result other than Cancel, Yes or No, including Ok, maps to IDOK.
  switch (box->exec()) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDOK;
  }
}

}  // namespace tolmira::ui
