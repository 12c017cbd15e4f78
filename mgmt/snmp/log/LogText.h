#pragma once
// The texts of the management logs and of the visual output, as pure
// functions of their inputs and the time.
#include <ctime>
#include <string>
#include <string_view>

// Local time now.
std::tm LocalNow();

// The record's text for errData: cut to the record's width (never inside a
// UTF-8 sequence), or "No error data specified" for null.
std::string RecordText(const char* errData);

// A whole block of the error log: the stamp (SE), the type and code, the
// record's text, the debug data (or "No debug data specified") and the
// closing line of underscores; every line ends with CR LF.
std::string ErrorLogBlock(const std::tm& when, int type, int code, std::string_view recordText,
                          const char* debugData);

// A whole block of the debug log: the stamp (DB), the text and the closing
// line.
std::string DebugLogBlock(const std::tm& when, std::string_view text);

// "Error Type = 1, Error Code = 4107".
std::string TypeCodeLine(int type, int code);

// The tag and the asctime text of `when` in parentheses:
// "ERROR (Tue Jan  8 14:03:27 2002)".
std::string TimeLine(std::string_view tag, const std::tm& when);

// One text as the visual output delivers it: "Dunfrel (id):" when id is
// non-zero, then the text ("No Debug Message" for null) cut to 511
// characters when longer than 512, with CR and LF turned into blanks.
std::string VisualText(int id, const char* text);
