/*
 * Copies a wide string, with its terminator, into COM task memory.
 */
#include "console/app/InterfaceHelpers.h"

#include <algorithm>

#include "platform/com/task_memory.h"

HRESULT CopyStringToCoTaskMem(std::wstring_view text, LPOLESTR* out) {
  if (out == nullptr) return E_POINTER;
  // The extra OLECHAR holds the terminator, so an empty text still gets a one-character buffer.
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
  if (copy == nullptr) return E_OUTOFMEMORY;
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = L'\0';
  *out = copy;
  return S_OK;
}
