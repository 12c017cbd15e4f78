#pragma once
// Backslashes of paths in their Windows form: the one trailing backslash of
// a folder, and undoing the doubled backslashes of values taken from
// exported registry files.
#include <string>
#include <string_view>

// The folder path with a trailing backslash: a non-empty path that does not
// end with one gets one; an empty path stays empty.
std::wstring WithTrailingBackslash(std::wstring_view path);

// Rewrites the path in place so that every pair of adjacent backslashes
// becomes one: a run of k backslashes becomes k/2 rounded up, at the start of
// the text too. Returns 0.
int CollapseBackslashes(std::wstring& path);
// The same on a NUL-terminated buffer (null is left alone).
int CollapseBackslashes(wchar_t* path);
