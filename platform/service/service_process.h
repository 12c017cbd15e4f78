#pragma once
// Starting and stopping an installed service from another process
// (StartService, ControlService with SERVICE_CONTROL_STOP).
//
// A dispatcher records each service it runs in the volatile file
// run/services/NAME (the process id and the process's start time, so that a
// record left behind by a process that died, and whose id was then reused,
// is not taken for the service) and deletes it when it returns. A service
// runs while its record names a living process.
//
// Stopping sends that process SIGTERM, which its dispatcher turns into the
// stop control, and waits until the process has ended. Starting runs the
// program of the service's record (ImagePath, a Windows-form path mapped
// as files are) in a session of its own, detached from the caller, with the
// caller's environment (so with its TOLMIRA_ROOT), and waits until its
// dispatcher has recorded the service. What the program writes to its
// standard output and error is appended to the file log/NAME.log of the
// root (NAME in lower case): a machine without a system log (no journal,
// no syslog daemon) keeps a started service's log lines there.
//
// Results: ERROR_SUCCESS; ERROR_SERVICE_DOES_NOT_EXIST for a service that is
// not installed; ERROR_SERVICE_NOT_ACTIVE when stopping one that does not
// run; ERROR_SERVICE_ALREADY_RUNNING when starting one that runs;
// ERROR_BAD_PATHNAME for a record whose program cannot be run;
// ERROR_SERVICE_REQUEST_TIMEOUT when the change did not happen in time.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string_view>

#include "platform/base/win_types.h"

namespace tolmira::service {

inline constexpr LONG ERROR_SERVICE_REQUEST_TIMEOUT = 1053;
inline constexpr LONG ERROR_SERVICE_NOT_ACTIVE = 1062;

// The process that runs the service, when one does.
std::optional<pid_t> running_process(std::wstring_view service_name);

LONG stop_service(std::wstring_view service_name, std::chrono::milliseconds wait = std::chrono::seconds(60));
LONG start_service(std::wstring_view service_name, std::chrono::milliseconds wait = std::chrono::seconds(30));

namespace running_record {
// The dispatcher's side: records this process as running the service, and
// deletes the record again (only when it is this process's).
void write(std::wstring_view service_name);
void remove(std::wstring_view service_name);
}  // namespace running_record

}  // namespace tolmira::service
