/*
 * Converts between GUID values and the braced text, and builds the C-style entry points on
 * parse_guid and guid_text. The format pads each field to its width (Data2 0xA becomes "000A"), so
 * every GUID gives exactly 38 characters. StringFromGUID2 writes those into a 39-character buffer,
 * and StringFromCLSID allocates that size with CoTaskMemAlloc.
 */
#include "platform/com/guid.h"

#include <algorithm>
#include <string_view>

#include "platform/com/hresult.h"
#include "platform/com/task_memory.h"
#include "platform/text/format.h"

namespace tolmira::com {

std::wstring guid_text(const GUID& guid) {
  return text::format(L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                      guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
                      guid.Data4[5], guid.Data4[6], guid.Data4[7]);
}

}  // namespace tolmira::com

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (clsid == nullptr) return E_INVALIDARG;
  const std::optional<GUID> parsed =
      text == nullptr ? std::nullopt : tolmira::com::parse_guid(std::wstring_view(text));
  *clsid = parsed.value_or(CLSID_NULL);
  return parsed ? S_OK : CO_E_CLASSSTRING;
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int max_chars) {
  if (buffer == nullptr || max_chars < tolmira::com::kGuidBufferChars) return 0;
  const std::wstring text = tolmira::com::guid_text(guid);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = L'\0';
  return tolmira::com::kGuidBufferChars;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
  if (text == nullptr) return E_INVALIDARG;
  *text = static_cast<LPOLESTR>(CoTaskMemAlloc(tolmira::com::kGuidBufferChars * sizeof(OLECHAR)));
  if (*text == nullptr) return E_OUTOFMEMORY;
  // The buffer holds kGuidBufferChars characters, so StringFromGUID2 cannot refuse it here and its
  // count can be ignored.
  StringFromGUID2(clsid, *text, tolmira::com::kGuidBufferChars);
  return S_OK;
}
