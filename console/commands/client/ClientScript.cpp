/*
 * Builds the bytes of the temporary client script, the lines that go in it, and the rows of a
 * saved report. ComposeTempScript puts the caller's lines after a [Version] section and the
 * [Script] header, rewrites every line break as CRLF, then narrows the text to 8 bits.
 * SetClientLine inserts values between quotes with no escaping, so SetClientValuesFit must accept
 * the record before its line is used.
 */
#include "console/commands/client/ClientScript.h"

#include "console/dialogs/NetSettingsLine.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace quillane {
namespace {

constexpr const wchar_t* kVersionSection = L"[Version]\nNumber=%s\nDescription=%s\nCategory=%s\nRV=%s\n\n";
constexpr const wchar_t* kScriptSection = L"[Script]\n";
constexpr const wchar_t* kTemporary = L"Temporary";
// The six %s take, in order, computer name, contact, location and custom 1 to 3.
constexpr const wchar_t* kSetClientLine = L"SC \"%s\" \"%s\" \"%s\" \"%s\" \"%s\" \"%s\"";

// "\n" (or "\r\n") becomes "\r\n".
std::wstring TextModeBreaks(std::wstring_view text) {
  std::wstring out;
  // The extra sixteenth only sizes the buffer for the '\r' characters that get added.
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '\r' that comes before '\n' is dropped, and the '\n' then adds one back. So "a\r\nb" and
    // "a\nb" both give "a\r\nb", while a lone '\r' is copied as it is.
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    if (text[i] == L'\n') out += L'\r';
    out += text[i];
  }
  return out;
}

}  // namespace

std::string ComposeTempScript(std::wstring_view version, std::wstring_view lines) {
  const std::wstring text = tolmira::text::format(kVersionSection, kTemporary, kTemporary, kTemporary, version) +
                            kScriptSection + std::wstring(lines);
  return tolmira::text::narrow(TextModeBreaks(text));
}

std::wstring SetClientLine(const CLIENTINFO& client, bool reboot) {
  std::wstring line = tolmira::text::format(kSetClientLine, client.CLNAME, client.CONTACT, client.LOCATION,
                                            client.CUSTOM1, client.CUSTOM2, client.CUSTOM3);
  // The "\n" becomes "\r\n" once ComposeTempScript converts the text.
  if (reboot) line += L"\nRB";
  return line;
}

bool SetClientValuesFit(const CLIENTINFO& client) {
  for (const std::wstring* value :
       {&client.CLNAME, &client.CONTACT, &client.LOCATION, &client.CUSTOM1, &client.CUSTOM2, &client.CUSTOM3}) {
    // Stops at the first value that fails.
    if (!IsScriptArgumentText(*value)) return false;
  }
  return true;
}

// Tabs inside a field are copied as they stand. An empty vector gives just "\r\n".
std::string ReportLine(const std::vector<std::wstring>& fields) {
  std::wstring line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i != 0) line += L'\t';
    line += fields[i];
  }
  return tolmira::text::narrow(line) + "\r\n";
}

}  // namespace quillane
