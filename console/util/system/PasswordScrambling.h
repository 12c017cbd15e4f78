#pragma once
// Where the console stores a software repository's share password: the
// system's password scrambling, with each routine's result in a buffer of
// its own that its next call overwrites.
#include <string>
#include <string_view>

namespace quillane {

const wchar_t* ScrambleString(std::wstring_view plain);
// An empty text for a scrambled text that is malformed.
const wchar_t* UnscrambleString(std::wstring_view scrambled);
std::wstring UnscrambleToCString(std::wstring_view scrambled);

}  // namespace quillane
