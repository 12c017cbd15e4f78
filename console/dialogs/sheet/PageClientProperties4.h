#pragma once
// The diagnostics page of the client sheet: once shown, it has the
// terminal's system report fetched through a one-off client script and
// shows what came back.
#include <string>

#include "console/dialogs/sheet/ClientPropertyPage.h"

class QPlainTextEdit;

namespace quillane {

inline constexpr int IDC_DIAGNOSTICS_TEXT = 251;

class CPageClientProperties4 : public CClientPropertyPage {
 public:
  explicit CPageClientProperties4(CSheetClientProperties* sheet);

  void SetText(const std::wstring& text);
  std::wstring Text() const;

 protected:
  // Shows the wait text and starts the work once the page is on screen.
  void OnInitPage() override;

 private:
  QPlainTextEdit* edit_;
};

}  // namespace quillane
