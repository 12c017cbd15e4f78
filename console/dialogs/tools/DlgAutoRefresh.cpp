/*
 * Runs a countdown dialog whose length comes from the AUTOREFRESH parameter. DoModal reads the
 * wait, writes the text with the product name and the whole seconds, fills the bar and starts a
 * 500 ms timer. Each OnTimer tick lowers the time left and the bar, and the last tick accepts the
 * dialog. The timer is stopped once exec returns, however the dialog ended.
 */
#include "console/dialogs/tools/DlgAutoRefresh.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "console/app/QuillaneApp.h"
#include "console/controls/ConsoleStrings.h"
#include "console/controls/MacProgressCtrl.h"
#include "console/controls/MessageBoxes.h"
#include "console/scope/ComponentData.h"  // the null-pointer text
#include "platform/text/format.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {

namespace {

// Format arguments in order: the product name, the wait in whole seconds, then the product name
// again.
constexpr const wchar_t* kRefreshText =
    L"%s will automatically refresh the client list in %i seconds after allowing the %s Services Interface time to "
    L"gather client information.  For long client lists you may need to wait longer and hit the refresh button or "
    L"F5.";

}  // namespace

CDlgAutoRefresh::CDlgAutoRefresh(DbConnection* database, QWidget* parent)
    : QDialog(parent), m_pDatabaseHandle(database) {
  setObjectName("autoRefresh");
  tolmira::ui::SetControlId(this, IDD_AUTO_REFRESH);
  setWindowTitle(tr("Auto Refresh"));
  m_text = new QLabel(this);
  m_text->setObjectName("text");
  m_text->setWordWrap(true);
  m_progress = new CMacProgressCtrl(this);
  m_progress->setObjectName("progress");
  m_progress->setTextVisible(false);
  m_timer = new QTimer(this);
  m_timer->setInterval(kAutoRefreshTickMs);
  connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_text);
  layout->addWidget(m_progress);
  setMinimumWidth(360);
}

int CDlgAutoRefresh::ReadWait() const {
  // Uses the application's database component, which DoModal has already checked for null.
  IDatabaseComponent& database = *GetQuillaneApp().m_pDatabase;
  PARAMTRINFO* parameters = nullptr;
  if (!database.GetParameters(m_pDatabaseHandle, &parameters) || parameters == nullptr) {
    MsgBoxCString(*database.GetLastErrorText(), parentWidget(), kBoxWarning);
    return kDefaultAutoRefreshMs;
  }
  // Seconds as milliseconds, at most five minutes.
  return static_cast<int>(std::min<long long>(parameters->AUTOREFRESH * 1000LL, kMaxAutoRefreshMs));
}

int CDlgAutoRefresh::DoModal() {
  if (m_pDatabaseHandle == nullptr || GetQuillaneApp().m_pDatabase == nullptr) {
    MsgBoxText(kNullPointerText, parentWidget(), kBoxError);
    return -1;
  }
  m_nTotalMs = ReadWait();
  if (m_nTotalMs <= 0) return -1;
  m_nRemainingMs = m_nTotalMs;
  const std::wstring product = LoadConsoleString(IDS_PRODUCT_NAME);
  m_text->setText(QString::fromStdWString(tolmira::text::format(kRefreshText, product, m_nTotalMs / 1000, product)));
  m_progress->setRange(0, 100);
  m_progress->setValue(100);
  m_timer->start();
  const int result = exec();
  m_timer->stop();
  // Only a rejection such as Escape maps to IDCANCEL; any other end, including the accept from the
  // last tick, is IDOK.
  return result == QDialog::Rejected ? tolmira::ui::IDCANCEL : tolmira::ui::IDOK;
}

// Example: a 10000 ms wait drops by 500 on each tick, so after the first tick 9500 is left and the
// bar shows 9500*100/10000 = 95; the twentieth tick leaves 0, sets the bar to 0 and accepts. A
// wait that is not a multiple of 500 ends on the tick that takes it to zero or below.
void CDlgAutoRefresh::OnTimer() {
  m_nRemainingMs -= kAutoRefreshTickMs;
  if (m_nRemainingMs >= 1) {
    m_progress->setValue(m_nRemainingMs * 100 / m_nTotalMs);
    return;
  }
  m_progress->setValue(0);
  m_timer->stop();
  accept();
}

// The bar's value, from 0 to 100.
int CDlgAutoRefresh::Position() const { return m_progress->value(); }

std::wstring CDlgAutoRefresh::Text() const { return m_text->text().toStdWString(); }

}  // namespace quillane
