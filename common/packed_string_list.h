#pragma once
// A list of texts handed out as one NULL-terminated array of pointers into a
// single packed buffer, the form in which the remote-operations and
// management libraries take their address lists. The array and the buffer
// belong to the list and stay valid until FreeArray, Clear or destruction.
// Used by one thread at a time.
#include <string>
#include <string_view>
#include <vector>

class CPackedStringList {
 public:
  // 1 when the text was appended; 0 for an empty text or when memory runs out.
  int Add(std::wstring_view text);
  // Removes every item and frees the array; returns 1.
  int Clear();
  // The array, built when none exists; an existing one is returned as it is,
  // without items added since it was built (FreeArray first to include
  // them). Null for an empty list or when memory runs out.
  const wchar_t* const* GetArray();
  // 1 when an array existed and was freed, else 0.
  int FreeArray();

  int GetCount() const { return static_cast<int>(m_items.size()); }
  // The sum over the items of length + 1.
  int GetTotal() const { return m_total; }

 private:
  std::vector<std::wstring> m_items;
  int m_total = 0;
  std::vector<wchar_t> m_packed;
  std::vector<const wchar_t*> m_array;
};
