#pragma once
// The parameters of a command: its parameter text cut at every occurrence of
// its one-character delimiter, without quoting or trimming ("a,,b" gives
// "a", "" and "b"; "a," gives "a" and "").
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mgmt/commands/MGTRecords.h"

// The most parameters a command carries.
inline constexpr std::size_t kMaxCommandParameters = 127;

using CommandParameters = std::vector<std::string>;

// 1 with the parameters; else 0 with err set and `out` empty:
//   1004 "Parse command:not a valid delimiter" when the delimiter is not
//        exactly one character (a UTF-8 sequence counts as one);
//   1001 "Parse command:required parameters not included" when the text is
//        null or empty;
//   1200 when the text holds more than kMaxCommandParameters parameters.
int SplitParameters(const CommandStruct* cmd, CommandParameters& out, ErrorStruct* err);

// The parameter at a 1-based position, or null beyond the last one.
const char* Parameter(const CommandParameters& params, std::size_t position);

// Whether two words are equal without regard to letter case.
bool SameWord(std::string_view a, std::string_view b);
