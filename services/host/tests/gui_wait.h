#pragma once
// Runs a Qt event loop until a condition holds (a minute at most). A loop
// of its own also delivers the events posted before a callback that waits
// here, which processEvents() called from that callback would not.
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>

inline bool ProcessEventsUntil(const std::function<bool()>& done) {
  if (done()) return true;
  QEventLoop loop;
  QTimer check;
  QTimer deadline;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  check.start(10);
  deadline.setSingleShot(true);
  deadline.start(std::chrono::minutes(1));
  loop.exec();
  return done();
}
