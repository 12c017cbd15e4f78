#pragma once
// The stop of a benchmark's server: SIGINT and SIGTERM are blocked when this
// is made (before any thread starts, so that every thread inherits the
// mask) and Wait returns when one of them comes.
#include <pthread.h>
#include <signal.h>

class StopSignals {
 public:
  StopSignals() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
  }

  void Wait() const {
    int signal = 0;
    sigwait(&signals_, &signal);
  }

 private:
  sigset_t signals_{};
};
