#pragma once
// The proxy's exit flag. Setting it also wakes every running proxy loop, so
// that a stop does not wait for the end of a select round.
#include <functional>

#include "platform/net/socket/socket.h"

bool GetDHCPExitFlag();

// Registers an Interrupter that a set exit flag signals, or a call that it
// makes, for the lifetime of this object (one registered while the flag is
// set is signalled at once). The call runs on the thread that sets the flag.
class ExitFlagWakeup {
 public:
  explicit ExitFlagWakeup(tolmira::net::Interrupter& interrupter);
  explicit ExitFlagWakeup(std::function<void()> wake);
  ~ExitFlagWakeup();
  ExitFlagWakeup(const ExitFlagWakeup&) = delete;
  ExitFlagWakeup& operator=(const ExitFlagWakeup&) = delete;

  // What setting the flag does.
  void Wake() const { wake_(); }

 private:
  std::function<void()> wake_;
};
