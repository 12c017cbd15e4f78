#pragma once
// The comparison of a CV script line: a terminal file's version against the
// script's, each read as up to four dot-separated 16-bit numbers (missing
// parts 0), compared part by part from the first.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using FileVersion = std::array<std::uint16_t, 4>;
FileVersion ParseFileVersion(std::wstring_view text);

// The operator of a CV line, judged by its first character and, for "<" and
// ">", whether "=" follows.
enum class VersionOperator { notEqual, equal, less, lessOrEqual, greater, greaterOrEqual };
std::optional<VersionOperator> ParseVersionOperator(std::wstring_view text);

bool VersionHolds(const FileVersion& terminal, VersionOperator op, const FileVersion& wanted);

// The failure format ("file version %s is ... %s") of an operator.
const wchar_t* VersionFailureFormat(VersionOperator op);
