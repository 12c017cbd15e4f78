#pragma once
// The proxy's exit flag. Setting it also wakes every running proxy loop, so
// that a stop does not wait for the end of a select round.
#include "platform/net/socket/socket.h"

bool GetDHCPExitFlag();

// Registers an Interrupter that a set exit flag signals, for the lifetime of
// this object (an Interrupter registered while the flag is set is signalled
// at once).
class ExitFlagWakeup {
 public:
  explicit ExitFlagWakeup(tolmira::net::Interrupter& interrupter);
  ~ExitFlagWakeup();
  ExitFlagWakeup(const ExitFlagWakeup&) = delete;
  ExitFlagWakeup& operator=(const ExitFlagWakeup&) = delete;

 private:
  tolmira::net::Interrupter& interrupter_;
};
