#pragma once
// Every line the host window's log pages show goes also where an
// administrator reads logs without the window: the system journal (the
// system log, as the event log writes it) and, when the host runs in the
// foreground, standard error. A line reads "<service>: HH:MM:SS | text".
// Where standard error is a file (the service starter's log/tolmira.log),
// the file is set aside once it has reached its bound.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/base/win_types.h"
#include "platform/service/event_log.h"
#include "services/host/standard_error_file.h"

// The size at which a file that standard error is appended to (the service
// starter's log/tolmira.log) is set aside.
inline constexpr std::uintmax_t kStandardErrorFileLimit = 8 * 1024 * 1024;

class ServiceLogEcho {
 public:
  // With `toStandardError`, each line is also written to standard error,
  // whose file (when it is one) is set aside at kStandardErrorFileLimit.
  explicit ServiceLogEcho(bool toStandardError);

  // The line of the service with LOG_COMPONENT id `id`, as its page shows it,
  // with the journal priority of the event type `type`.
  void Write(WPARAM id, std::wstring_view line, WORD type = tolmira::service::EVENTLOG_INFORMATION_TYPE) const;

  // Whether standard error is the journal already (the service manager
  // started the host): then the journal has each line once.
  static bool StandardErrorIsTheJournal();

 private:
  bool m_toStandardError;
  StandardErrorFile m_file;
  // One writer at a time: a line is written whole, and the file is set
  // aside between two lines.
  mutable std::mutex m_writing;
};

// The name a service's lines carry: "PXE proxy", "TFTP", "Client
// communications" or "Importer"; "Services" for any other id.
std::wstring ServiceNameOfComponent(WPARAM id);
