/*
 * Converts between callers' wide texts and the 8-bit payload texts with narrow and widen; a null
 * input becomes empty, and an unusable output buffer is left alone.
 */
#include "services/ipclient/remote/payload_args.h"

#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"

std::string ToPayloadText(const wchar_t* text) {
  return text == nullptr ? std::string() : tolmira::text::narrow(text);
}

void CopyPayloadTextOut(wchar_t* out, int outSize, std::string_view payloadText) {
  if (out == nullptr || outSize <= 0) return;
  tolmira::text::copy_bounded(out, static_cast<std::size_t>(outSize),
                              std::wstring_view(tolmira::text::widen(payloadText)));
}
