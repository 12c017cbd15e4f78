#pragma once
// Undoing the doubled backslashes of values taken from exported registry
// files.
#include <string>

// Rewrites the path in place so that every pair of adjacent backslashes
// becomes one: a run of k backslashes becomes k/2 rounded up, at the start of
// the text too. Returns 0.
int CollapseBackslashes(std::wstring& path);
// The same on a NUL-terminated buffer (null is left alone).
int CollapseBackslashes(wchar_t* path);
