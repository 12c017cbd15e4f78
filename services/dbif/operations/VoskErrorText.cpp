/*
 * Turns exceptions into error texts no longer than kMaxErrorChars. For ODBC errors it joins the
 * driver's messages.
 */
#include "services/dbif/operations/VoskErrorText.h"

#include "platform/text/text.h"

std::wstring LimitErrorText(std::wstring_view text) { return std::wstring(text.substr(0, kMaxErrorChars)); }

std::wstring DiagnosticsText(const tolmira::odbc::Error& error) {
  std::wstring text;
  for (const tolmira::odbc::Diagnostic& record : error.records()) {
    // A message is read into room for 1200 characters.
    const std::wstring_view message = std::wstring_view(record.message).substr(0, kMaxErrorChars);
    // With 1000 characters kept, a 300-character message would pass 1200. It ends the text, and no
    // shorter message after it is added.
    if (text.size() + message.size() > kMaxErrorChars) break;
    text += message;
  }
  return text;
}

std::wstring ExceptionText(const std::exception& error) {
  if (const auto* database = dynamic_cast<const tolmira::odbc::Error*>(&error)) return DiagnosticsText(*database);
  return LimitErrorText(tolmira::text::widen(error.what()));
}
