/*
 * Cuts a command's parameter text at each delimiter, fetches a piece by its 1-based position and
 * compares words without regard to case. SplitParameters checks the delimiter before the text and
 * leaves the output empty on every failure. The handlers call Parameter and SameWord on the result
 * of a successful split.
 */
#include "mgmt/commands/handlers/CommandParameters.h"

#include <string_view>

#include "mgmt/snmp/log/ManagementLog.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"

namespace {

constexpr int kMgtNoParameters = 1001;
constexpr int kMgtBadDelimiter = 1004;
constexpr int kMgtTooManyParameters = 1200;

// Whether the text is one character: one byte, or one UTF-8 sequence.
bool IsOneCharacter(std::string_view text) {
  if (text.empty()) return false;
  const auto lead = static_cast<unsigned char>(text[0]);
  // The lead byte gives the sequence length: below 0x80 one byte, 0xC0–0xDF two, 0xE0–0xEF three,
  // 0xF0 and up four. A lone continuation byte gives 0, which never equals a non-empty size.
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length != text.size()) return false;
  for (std::size_t i = 1; i < length; ++i) {
    // Every following byte must have the 10xxxxxx form; "é", C3 A9, passes, while C3 41 does not.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return false;
  }
  return true;
}

int Fail(ErrorStruct* err, int code, const char* text) {
  // The same text is used for the record and for the log.
  SetError(err, kErrorTypeMgt, code, text, text);
  return 0;
}

}  // namespace

int SplitParameters(const CommandStruct* cmd, CommandParameters& out, ErrorStruct* err) {
  out.clear();
  const std::string_view delimiter = tolmira::text::field_view(cmd->delimiter);
  if (!IsOneCharacter(delimiter)) return Fail(err, kMgtBadDelimiter, "Parse command:not a valid delimiter");
  if (cmd->params == nullptr || *cmd->params == '\0') {
    return Fail(err, kMgtNoParameters, "Parse command:required parameters not included");
  }
  const std::string_view text = cmd->params;
  std::size_t begin = 0;
  for (;;) {
    // The whole delimiter is searched for, since a UTF-8 delimiter spans several bytes.
    const std::size_t found = text.find(delimiter, begin);
    out.emplace_back(text.substr(begin, found == std::string_view::npos ? std::string_view::npos : found - begin));
    // Checked after each piece is added, so 127 pieces pass; text with 127 delimiters makes a
    // 128th piece and fails.
    if (out.size() > kMaxCommandParameters) {
      out.clear();
      return Fail(err, kMgtTooManyParameters, "Parse command:more than 127 parameters");
    }
    if (found == std::string_view::npos) return 1;
    // Advancing by the delimiter's byte length keeps the next piece from starting inside a
    // multi-byte delimiter.
    begin = found + delimiter.size();
  }
}

const char* Parameter(const CommandParameters& params, std::size_t position) {
  // Position 0 is also out of range and gives null.
  return position >= 1 && position <= params.size() ? params[position - 1].c_str() : nullptr;
}

bool SameWord(std::string_view a, std::string_view b) {
  // Both words are widened before the case-blind compare.
  return tolmira::text::iequals(tolmira::text::widen(a), tolmira::text::widen(b));
}
