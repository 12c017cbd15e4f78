#pragma once
// Holdvane's step-by-step status, written (only with /V) into the pause
// file's section "HOLDVANE": "STATUS" = SUCCESS or FAILURE of the last step,
// "LASTSTEP" = its number, and a key named by each step's number holding
// the step's text.

#include <string>
#include <string_view>

class HoldvaneStatusLog {
 public:
  HoldvaneStatusLog(std::wstring file, bool enabled) : m_file(std::move(file)), m_enabled(enabled) {}

  void Step(int step, bool success, std::string_view text) const;

 private:
  std::wstring m_file;
  bool m_enabled;
};
