#pragma once
// What the pending-update workers read from a package file (.tsp, or a .scr
// script): its [Version] keys and its [Script] lines, and the PXE batch file
// that an image job leaves for the client's next network boot.
#include <string>
#include <string_view>

// [Version] key of the package file at `path`, cut to capacity - 1
// characters; `fallback` when the key is missing.
std::wstring ReadVersionKey(std::wstring_view path, std::wstring_view key, std::size_t capacity,
                            std::wstring_view fallback = {});

// The number of [Script] lines of the file.
int CountScriptLines(std::wstring_view path);

// True when the path's extension is ".scr", without regard to case.
bool IsScriptPath(std::wstring_view path);

// The path without its extension: the package folder.
std::wstring PackageFolder(std::wstring_view path);
// The last component of the path without its extension: the package name.
std::wstring PackageNameOfPath(std::wstring_view path);

// The last eight characters of a twelve-character MAC text.
std::wstring LastMacDigits(std::wstring_view mac);

// The repository path without trailing backslashes.
std::wstring WithoutTrailingBackslashes(std::wstring_view path);

// The boot name of an image update: the BootFloppy value, followed by "_"
// and the repository id unless the repository is the MASTER one; at most
// 128 characters.
std::wstring BootNameFor(std::wstring_view bootFloppy, std::wstring_view repositoryName, int repositoryId);

// The content of the PXE batch file (CR LF line ends).
std::string PxeBatchContent(std::wstring_view packageName, std::wstring_view imageFile, std::wstring_view command,
                            std::wstring_view macDigits);
// The longest batch file written: a longer content is refused, never cut.
inline constexpr std::size_t kMaxPxeBatchBytes = 999;

// repository path + "\pxe\" + last 8 MAC digits + ".bat".
std::wstring PxeBatchPath(std::wstring_view repositoryPath, std::wstring_view mac);
