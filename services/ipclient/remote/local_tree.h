#pragma once
// Directory trees on the server's own disk.

#include <string_view>

// Deletes the folder and everything below it, depth first: each file is
// made writable and removed, each subfolder deleted the same way, then the
// folder itself. Links are removed, never followed. Returns the number of
// files and folders that could not be removed (a drive root, a path of
// three characters or fewer, is never removed nor counted); 0 means the
// whole tree is gone.
int RemoveDirTree(std::wstring_view folder);

// Creates the destination folder and its parents, then copies every file of
// the source (overwriting) and every subfolder recursively. Returns the
// number of files that could not be copied.
int CopyDirTree(std::wstring_view sourceFolder, std::wstring_view destinationFolder);
