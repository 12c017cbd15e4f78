/*
 * Copies each text into a writable buffer of its own that ends in a null; get rebuilds the pointer
 * array over those buffers and ends it with a null pointer.
 */
#include "services/comms/mgt/WideTextList.h"

WideTextList::WideTextList(const std::vector<std::wstring>& texts) {
  for (const std::wstring& text : texts) {
    std::vector<wchar_t> copy(text.begin(), text.end());
    copy.push_back(L'\0');
    texts_.push_back(std::move(copy));
  }
}

wchar_t** WideTextList::get() {
  if (texts_.empty()) return nullptr;
  pointers_.clear();
  for (std::vector<wchar_t>& text : texts_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
  return pointers_.data();
}
