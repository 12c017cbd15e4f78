#pragma once
// The syntax of one script line, apart from carrying it out: the two-letter
// command, the ignore-errors mark "*", the double-quoted arguments with the
// "<regroot>" replacement, the failure message of a line and the check of
// paths that must stay inside the repository.

#include <cstdint>
#include <string>
#include <string_view>

// The longest argument, in characters.
inline constexpr std::size_t kScriptArgumentMaxChars = 1023;

// How "<regroot>" is replaced: by the script's name without its extension,
// as a file name alone (version-3 agents) or as the whole path (version 2).
enum class RegrootForm { fileName, wholePath };
RegrootForm RegrootFormFor(std::uint32_t protocolVersion);

// Results of ParseArgument.
inline constexpr int kArgumentParsed = 0;
inline constexpr int kArgumentTooLong = 1;
inline constexpr int kArgumentAbsent = 2;
inline constexpr int kArgumentRegrootRefused = 5;
inline constexpr int kArgumentNotQuoted = -1;

// Takes one argument at `cursor`: blanks, tabs and line breaks are passed
// over; then a double quote, the text up to the next double quote, a line
// break or the end, and `cursor` moves past that character. A text that
// begins with "<regroot>" (any case) has it replaced, which only scripts
// ending in ".tsp" or ".scr" (and whose name holds no double quote or
// line break) may use. An argument longer than
// kScriptArgumentMaxChars leaves `cursor` where it was. `out` is emptied
// first and holds what was taken.
int ParseArgument(const wchar_t*& cursor, std::wstring& out, std::wstring_view scriptPath, RegrootForm form);

// The head of a line after its leading blanks, tabs and line breaks.
struct ScriptLineHead {
  std::wstring written;                   // the first two characters as written
  std::wstring command;                   // the same, upper-cased
  bool marked = false;                    // "*" right after the two characters
  const wchar_t* afterCommand = nullptr;  // the text after the two characters
  const wchar_t* afterMark = nullptr;     // the same, past the "*" when marked
};

// True for a line of only blanks, tabs and line breaks (or none).
bool IsBlankScriptLine(const wchar_t* line);
ScriptLineHead SplitScriptLine(const wchar_t* line);

// True when `text` holds an even number of double quotes.
bool QuotesBalanced(const wchar_t* text);

// The failure message of a line: "On script Line " (two blanks then
// precede the number), the number, " " + operation + " failed: " + text; the
// operation "Confirm Image" gives " Confirm Image Failed: ".
std::wstring FormatLineError(std::wstring_view operation, int lineNumber, std::wstring_view text);

// A path taken relative to the repository: refused (false) when it holds
// ":" or a ".." component; otherwise its leading backslashes and slashes are
// removed.
bool MakeRepositoryRelative(std::wstring& path);

// True when `path` holds no ".." component, so that a path on this server
// built from a script stays below the folder it is meant for.
bool HasNoParentStep(std::wstring_view path);

// The folder of the script (its path up to the last backslash or slash), a
// backslash and `relative`; `relative` alone when the path has no folder.
std::wstring ScriptFolderPath(std::wstring_view scriptPath, std::wstring_view relative);
