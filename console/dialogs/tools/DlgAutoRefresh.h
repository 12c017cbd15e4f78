#pragma once
// Auto Refresh (260): after the console has asked the services to gather
// client information, this window waits the run-time parameter AUTOREFRESH
// (in seconds, at most 300) with a countdown bar, and ends by itself with
// IDOK so that the caller reads the clients again. Escape ends it early.
#include <QDialog>
#include <string>

class DbConnection;
class QLabel;
class QTimer;

namespace quillane {

class CMacProgressCtrl;

inline constexpr int IDD_AUTO_REFRESH = 260;
inline constexpr int kAutoRefreshTickMs = 500;
inline constexpr int kDefaultAutoRefreshMs = 10000;
inline constexpr int kMaxAutoRefreshMs = 300000;

class CDlgAutoRefresh : public QDialog {
 public:
  explicit CDlgAutoRefresh(DbConnection* database, QWidget* parent = nullptr);

  // -1 without showing anything when the wait is 0 or less (or there is no
  // database handle); IDOK when the time has run out, IDCANCEL on Escape.
  int DoModal();

  // One tick of the timer: the bar shows the time left, and the dialog ends
  // once none is left.
  void OnTimer();

  int TotalMs() const { return m_nTotalMs; }
  int Position() const;
  std::wstring Text() const;

 private:
  // The wait in milliseconds from AUTOREFRESH; the default after a refusal,
  // whose last-error text is shown.
  int ReadWait() const;

  DbConnection* m_pDatabaseHandle;
  int m_nTotalMs = kDefaultAutoRefreshMs;
  int m_nRemainingMs = 0;
  QLabel* m_text = nullptr;
  CMacProgressCtrl* m_progress = nullptr;
  QTimer* m_timer = nullptr;
};

}  // namespace quillane
