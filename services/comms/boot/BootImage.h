#pragma once
// Boot images of the network-booting terminals: the in-place patch of one
// image with a repository's account, share and server, and the rebuild of
// every repository's copies from the master images.

#include <cstdio>

// The main marker of a field block and the marker of the hosts line.
inline constexpr const wchar_t* kBootImageMarker = L"KAVRIN PXE INDISTINGUISHABLE FROM MAGIC";
inline constexpr const wchar_t* kBootImageHostsMarker = L"KAVRIN PXE LMHOSTS INDISTINGUISHABLE FROM MAGIC";
// The boot script that every image runs on the terminal.
inline constexpr const wchar_t* kBootScriptPath = L"x:\\tools\\mac.bat";

// Results of FindInFile.
inline constexpr int FIND_FOUND = 0;
inline constexpr int FIND_NO_FILE = 1;
inline constexpr int FIND_AT_END = 2;
inline constexpr int FIND_EMPTY_TEXT = 3;
inline constexpr int FIND_READ_ERROR = 4;
inline constexpr int FIND_NOT_FOUND = 5;

// Searches the open file from its current position for the 8-bit form of
// `text`; on a match the file is positioned at the match's first byte. A
// match that begins inside a failed partial match is not seen.
int FindInFile(std::FILE* file, const wchar_t* text);

// Results of PatchBootImage.
inline constexpr int PATCH_DONE = 0;            // also when the image holds no marker
inline constexpr int PATCH_CANNOT_OPEN = 1;
inline constexpr int PATCH_NO_VERSION = 3;      // a marker without a following "VERSION"
inline constexpr int PATCH_BAD_VERSION = 4;     // a version other than 1.00
inline constexpr int PATCH_NO_FIELD = 5;        // fewer than five '=' (or a field past the end)
inline constexpr int PATCH_VALUE_TOO_LONG = 6;  // a value wider than its field; nothing written

// Writes the repository's values into every field block and hosts line of
// the image, in place. One trailing backslash of the repository path is
// dropped. Fields of earlier blocks stay written when a later block fails.
int PatchBootImage(const wchar_t* imagePath, const wchar_t* user, const wchar_t* password,
                   const wchar_t* domain, const wchar_t* repositoryPath, const wchar_t* bootScriptPath,
                   const wchar_t* serverName, const wchar_t* serverAddress);

// Copies the master images (*.1 and their *.0 companions in "tftp root" of
// the MASTER repository) for every other repository and patches each image
// with its repository's values. Each failure is logged.
void RebuildBootFloppies(long db);
