#pragma once
// A null-terminated array of writable wide texts that owns its memory: the
// form in which the remote-operations and management libraries take their
// broadcast, subnet and operating-system lists.
#include <string>
#include <vector>

class WideTextList {
 public:
  WideTextList() = default;
  explicit WideTextList(const std::vector<std::wstring>& texts);
  WideTextList(const WideTextList&) = delete;
  WideTextList& operator=(const WideTextList&) = delete;

  // Null for an empty list.
  wchar_t** get();
  bool empty() const { return texts_.empty(); }
  int size() const { return static_cast<int>(texts_.size()); }

 private:
  std::vector<std::vector<wchar_t>> texts_;
  std::vector<wchar_t*> pointers_;
};
