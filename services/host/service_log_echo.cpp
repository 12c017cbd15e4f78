/*
 * Mirrors log lines outside the window. Write names each line after its component id and hands it
 * to the system log with its event type. When standard error is enabled, it also writes the line
 * there under a lock and then lets the file be set aside if it is full. StandardErrorIsTheJournal
 * compares the journal stream's device and inode with those of standard error.
 */
#include "services/host/service_log_echo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "services/common/service_log_target.h"

std::wstring ServiceNameOfComponent(WPARAM id) {
  switch (id) {
    case LOG_COMPONENT_PXE_PROXY: return L"PXE proxy";
    case LOG_COMPONENT_TFTP: return L"TFTP";
    case LOG_COMPONENT_CLIENT_COMMS: return L"Client communications";
    case LOG_COMPONENT_IMPORTER: return L"Importer";
    default: return L"Services";
  }
}

ServiceLogEcho::ServiceLogEcho(bool toStandardError)
    : m_toStandardError(toStandardError), m_file(kStandardErrorFileLimit) {}

void ServiceLogEcho::Write(WPARAM id, std::wstring_view line, WORD type) const {
  if (line.empty()) return;
  const std::string text = tolmira::service::log_line(ServiceNameOfComponent(id), line);
  tolmira::service::write_system_log(type, text);
  if (!m_toStandardError) return;
  const std::string stderrLine = text + '\n';
  const std::lock_guard writing(m_writing);
  // The lock covers both the write and the set-aside check, so a set-aside never falls inside a
  // line; a short or failed write is not retried.
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, stderrLine.data(), stderrLine.size());
  m_file.SetAsideWhenFull();
}

bool ServiceLogEcho::StandardErrorIsTheJournal() {
  // The service manager names the journal's stream "device:inode".
  const char* stream = std::getenv("JOURNAL_STREAM");
  struct stat status {};
  if (stream == nullptr || ::fstat(STDERR_FILENO, &status) != 0) return false;
  const std::string expected = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
  return expected == stream;
}
