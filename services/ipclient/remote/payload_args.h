#pragma once
// Between the callers' wide texts and the 8-bit texts of a payload.

#include <string>
#include <string_view>

// The 8-bit form of a caller's text; a null text is empty.
std::string ToPayloadText(const wchar_t* text);

// Copies a payload text into a caller's buffer of `outSize` wide characters,
// cut to fit and terminated.
void CopyPayloadTextOut(wchar_t* out, int outSize, std::string_view payloadText);
