/*
 * Holds a deliverable's log settings behind a mutex. It reads the report level from the registry
 * once and caches it in atomics. It sends each line to the log window as bounded UTF-8 text, with
 * the component id as the message's word parameter.
 */
#include "services/common/service_log_target.h"

#include <climits>

#include "common/registry_access.h"
#include "platform/registry/registry.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace {

// The longest prefix of at most `limit` bytes that does not split a UTF-8
// sequence.
std::string_view utf8_prefix(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

void ServiceLogTarget::set_level_key(std::wstring_view key) {
  std::lock_guard lock(mutex_);
  level_key_ = key;
}

std::wstring ServiceLogTarget::level_key() const {
  std::lock_guard lock(mutex_);
  return level_key_;
}

void ServiceLogTarget::set_level_value(std::wstring_view name) {
  std::lock_guard lock(mutex_);
  level_value_ = name;
}

std::wstring ServiceLogTarget::level_value() const {
  std::lock_guard lock(mutex_);
  return level_value_;
}

int ServiceLogTarget::report_level() {
  if (!level_not_read_.load()) return report_level_.load();

  bool was_read = false;
  int level = kDefaultReportLevel;
  {
    std::lock_guard lock(mutex_);
    // Checked again under the lock, because another thread may have read the level while this one
    // waited.
    if (!level_not_read_.load()) return report_level_.load();
    if (level_value_.empty()) {
      level_not_read_.store(false);
      return level;
    }
    const tolmira::registry::Key machine(tolmira::registry::HKEY_LOCAL_MACHINE);
    DWORD value = 0;
    was_read = ReadRegDword(machine, level_key_, level_value_, value);
    if (was_read) {
      // Values over INT_MAX are clamped so that they stay the highest level instead of turning
      // negative.
      level = value > INT_MAX ? INT_MAX : static_cast<int>(value);
    } else {
      // When the value cannot be read, the default is written back to it and used.
      WriteRegDword(machine, level_key_, level_value_, static_cast<DWORD>(kDefaultReportLevel));
    }
    // Cached before the line below is logged, whose own level check then
    // finds the level without reading again.
    report_level_.store(level);
    level_not_read_.store(false);
  }
  // The result is logged after the lock is released, at levels 6 and 3, through the same level
  // filter as any other line.
  if (was_read) {
    log(6, tolmira::text::format(L"Report level read as: %d", level));
  } else {
    log(3, tolmira::text::format(L"Report level not read, using %d as default", level));
  }
  return level;
}

LRESULT ServiceLogTarget::send(UINT message, std::wstring_view text) const {
  // Cut first to kLogLineChars characters and then, after narrowing, to kLogLineBytes bytes,
  // because one character may take several UTF-8 bytes.
  const std::string line = tolmira::text::narrow(text.substr(0, kLogLineChars));
  const std::string bytes(utf8_prefix(line, kLogLineBytes));
  const auto component = static_cast<WPARAM>(static_cast<std::intptr_t>(component_id()));
  return tolmira::window::SendMessage(window(), message, component,
                                      reinterpret_cast<LPARAM>(bytes.c_str()));
}

int ServiceLogTarget::log(int level, std::wstring_view text) {
  const int current = report_level();
  if (level > current) return current;
  return static_cast<int>(send(WM_SERVICE_LOG, text));
}
