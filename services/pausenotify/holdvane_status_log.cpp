/*
 * Does nothing unless enabled; STATUS and LASTSTEP are rewritten on every call, so they describe
 * the latest step, while each step's text keeps its own key.
 */
#include "services/pausenotify/holdvane_status_log.h"

#include "platform/profile/profile.h"

void HoldvaneStatusLog::Step(int step, bool success, std::string_view text) const {
  if (!m_enabled) return;
  namespace profile = tolmira::profile;
  const std::string number = std::to_string(step);
  profile::write_string(m_file, "HOLDVANE", "STATUS", success ? "SUCCESS" : "FAILURE");
  profile::write_string(m_file, "HOLDVANE", "LASTSTEP", number);
  profile::write_string(m_file, "HOLDVANE", number, text);
}
