#pragma once
// Running the services of a program in the foreground, and the calls a
// running service makes (StartServiceCtrlDispatcher, RegisterServiceCtrlHandler,
// SetServiceStatus, QueryServiceStatus).
//
// The dispatcher starts each service of its table on a thread of its own,
// calling its main with the service's arguments: the service name first,
// then the table entry's arguments. Control handlers run on the
// dispatcher's thread (the one that called StartServiceCtrlDispatcher), one
// control at a time. The dispatcher returns once the main of every service
// has returned; a main that returns without having reported SERVICE_STOPPED
// is recorded as stopped, and one that ends with an exception is recorded
// as stopped with ERROR_EXCEPTION_IN_SERVICE (and logged to the system log).
//
// Until its handler is registered a service is start pending and accepts no
// control. While the dispatcher runs, signals become controls (see
// signal_controls.h for the handling):
//   SIGTERM, SIGINT  SERVICE_CONTROL_STOP to every service. A service that
//                    does not accept stop yet gets it as soon as it reports
//                    a status that accepts stop.
//   SIGUSR1          SERVICE_CONTROL_PAUSE to every service that accepts
//                    pause and continue and is past its start;
//   SIGUSR2          SERVICE_CONTROL_CONTINUE, likewise;
//   SIGHUP           SERVICE_CONTROL_INTERROGATE to every service past its
//                    start.
// A service whose stop is pending or that has stopped receives no control;
// a pause, continue or interrogation that cannot be delivered is dropped.
// The previous dispositions of these signals are restored on return.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/service/service_types.h"

namespace tolmira::service {

// A service main: receives the service name, then the service's arguments.
using ServiceMainFunction = std::function<void(const std::vector<std::wstring>& arguments)>;
// A control handler: receives the SERVICE_CONTROL_ code.
using HandlerFunction = std::function<void(DWORD control)>;

struct SERVICE_TABLE_ENTRY {
  std::wstring service_name;
  ServiceMainFunction service_main;
  std::vector<std::wstring> arguments;  // passed after the service name
};

// Identifies a registered service to SetServiceStatus; 0 is none.
using SERVICE_STATUS_HANDLE = std::uintptr_t;

// Runs the services of the table and returns when all have stopped:
// ERROR_SUCCESS, ERROR_SERVICE_ALREADY_RUNNING when a dispatcher runs in
// this process already, ERROR_INVALID_PARAMETER for an empty table, an entry
// without a main, or an empty or repeated name (compared without regard to
// case). The initial status of each service names its type: own process for
// a table of one service, shared process otherwise.
LONG StartServiceCtrlDispatcher(const std::vector<SERVICE_TABLE_ENTRY>& table);

// Registers (or replaces) the control handler of a service of the running
// dispatcher. ERROR_SERVICE_DOES_NOT_EXIST when no running dispatcher has a
// service of that name, ERROR_INVALID_PARAMETER for an empty handler.
LONG RegisterServiceCtrlHandler(std::wstring_view service_name, HandlerFunction handler,
                                SERVICE_STATUS_HANDLE& handle);

// Records the whole status of the service. ERROR_INVALID_HANDLE for a
// handle of no running service, ERROR_INVALID_DATA for an unknown state.
LONG SetServiceStatus(SERVICE_STATUS_HANDLE handle, const SERVICE_STATUS& status);

// The status last recorded for a service of the running dispatcher;
// ERROR_SERVICE_DOES_NOT_EXIST when there is none of that name.
LONG QueryServiceStatus(std::wstring_view service_name, SERVICE_STATUS& status);

}  // namespace tolmira::service
