/*
 * Gives the diagnostics page a read-only text box that fills the page. The first time the page is
 * shown, it writes a wait message, gives the box the window's background colour, and queues the
 * diagnostics work to run after the page appears. That work writes its results through SetText,
 * and Text reads back whatever is shown.
 */
#include "console/dialogs/sheet/PageClientProperties4.h"

#include <QPlainTextEdit>
#include <QTimer>

#include "console/app/SnapinIds.h"
#include "console/dialogs/sheet/ClientDiagnostics.h"
#include "console/dialogs/sheet/SheetClientProperties.h"
#include "platform/text/format.h"
#include "platform/ui/control_id.h"

namespace quillane {
namespace {

constexpr const wchar_t* kPleaseWaitText = L"Please wait while %s gathers the diagnostics for client '%s'.";

}  // namespace

CPageClientProperties4::CPageClientProperties4(CSheetClientProperties* sheet)
    : CClientPropertyPage(sheet, 359, L"Diagnostic Information"), edit_(new QPlainTextEdit(this)) {
  edit_->setObjectName("diagnostics");
  tolmira::ui::SetControlId(edit_, IDC_DIAGNOSTICS_TEXT);
  edit_->setReadOnly(true);
  SetPageControl(edit_);
}

void CPageClientProperties4::SetText(const std::wstring& text) { edit_->setPlainText(QString::fromStdWString(text)); }

std::wstring CPageClientProperties4::Text() const { return edit_->toPlainText().toStdWString(); }

void CPageClientProperties4::OnInitPage() {
  const CLIENTINFO* client = Sheet() != nullptr ? Sheet()->Client() : nullptr;
  // With no client the name is empty, so the wait text can still be formatted.
  const std::wstring name = client != nullptr ? client->CLNAME : L"";
  SetText(tolmira::text::format(kPleaseWaitText, kProductName, name));
  QPalette colours = edit_->palette();
  colours.setColor(QPalette::Base, colours.color(QPalette::Window));
  edit_->setPalette(colours);
  // Without a client, RequireClient shows the null-pointer box, the wait text stays, and no work
  // is queued. Because the page is the timer's context object, the queued call is dropped if the
  // page is deleted first.
  if (RequireClient() == nullptr) return;
  // The work starts after the page is shown; it holds only a guarded
  // pointer to the page, which may close while it waits.
  QTimer::singleShot(0, this, [page = QPointer<CPageClientProperties4>(this)] { GatherClientDiagnostics(page); });
}

}  // namespace quillane
