// The texts of the management logs and of the visual output.
#include "mgmt/snmp/log/LogText.h"

#include <algorithm>

#include "mgmt/snmp/log/ErrorStruct.h"
#include "platform/text/format.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kVisualTextLimit = 512;

// Built once on first use and shared by every block: a line of 80 underscores.
const std::string& ClosingLine() {
  static const std::string line(80, '_');
  return line;
}

// Every line gets CR LF, the last line of a block included.
void AppendLine(std::string& block, std::string_view line) {
  block += line;
  block += kLineEnd;
}

// " ***** 01/08/2002 14:03:27 ***** (SE)"
std::string Stamp(const std::tm& when, std::string_view tag) {
  // tm_mon counts from 0 and tm_year from 1900, hence the adjustments. The month comes first, so 8
  // January 2002 gives "01/08/2002".
  return tolmira::text::format(" ***** %02d/%02d/%04d %02d:%02d:%02d ***** (%s)", when.tm_mon + 1, when.tm_mday,
                               when.tm_year + 1900, when.tm_hour, when.tm_min, when.tm_sec, tag);
}

// Cut to at most `limit` bytes, backing off to the start of a UTF-8 sequence.
std::string_view CutUtf8(std::string_view text, std::size_t limit) {
  // Text within the limit is returned whole. Past this point, text[limit] exists, so the loop may
  // read it.
  if (text.size() <= limit) return text;
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

}  // namespace

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

std::string RecordText(const char* errData) {
  if (errData == nullptr) return "No error data specified";
  // kErrorTextMax is 131, the record's 132 bytes less the terminator. The cut therefore always
  // fits with its NUL.
  return std::string(CutUtf8(errData, kErrorTextMax));
}

std::string TypeCodeLine(int type, int code) {
  return tolmira::text::format("Error Type = %d, Error Code = %d", type, code);
}

std::string ErrorLogBlock(const std::tm& when, int type, int code, std::string_view recordText,
                          const char* debugData) {
  std::string block;
  AppendLine(block, Stamp(when, "SE"));
  AppendLine(block, TypeCodeLine(type, code));
  AppendLine(block, " ***** ErrData: *****");
  AppendLine(block, recordText);
  AppendLine(block, " ***** Debug String: *****");
  AppendLine(block, debugData != nullptr ? debugData : "No debug data specified");
  AppendLine(block, ClosingLine());
  return block;
}

std::string DebugLogBlock(const std::tm& when, std::string_view text) {
  std::string block;
  AppendLine(block, Stamp(when, "DB"));
  AppendLine(block, text);
  AppendLine(block, ClosingLine());
  return block;
}

std::string TimeLine(std::string_view tag, const std::tm& when) {
  // asctime's fixed English names, whatever the locale.
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Clamping keeps an out-of-range tm field from indexing past either table.
  const char* day = kDays[std::clamp(when.tm_wday, 0, 6)];
  const char* month = kMonths[std::clamp(when.tm_mon, 0, 11)];
  // %3d pads the day to three places, which gives asctime's double blank in "Jan  8".
  return tolmira::text::format("%s (%s %s%3d %02d:%02d:%02d %d)", tag, day, month, when.tm_mday, when.tm_hour,
                               when.tm_min, when.tm_sec, when.tm_year + 1900);
}

std::string VisualText(int id, const char* text) {
  std::string out = id != 0 ? tolmira::text::format("Dunfrel (%d):", id) : std::string();
  if (text == nullptr) return out + "No Debug Message";
  std::string_view body = text;
  // Only text longer than 512 bytes is cut, and then to at most 511. Text of exactly 512 bytes
  // passes whole.
  if (body.size() > kVisualTextLimit) body = CutUtf8(body, kVisualTextLimit - 1);
  const std::size_t start = out.size();
  out += body;
  // Only the body is scanned. Turning CR and LF into blanks keeps each delivered text on one line.
  std::replace_if(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
                  [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return out;
}
