#pragma once
// File checks of the service routines. Paths are in the system's form
// (C:\dir\f, \\server\share\f) or native, and are mapped when opened.
#include <filesystem>
#include <string>

#include "platform/fs/paths/path_text.h"

// True when the file can be opened for reading (a folder cannot).
bool IsFileReadable(const tolmira::fs::PathText& path);

// The file version of a deliverable as "%u.%u.%u.%u"; instead "File not
// found" when the file cannot be opened for reading, "Not Available" when it
// carries no version record, "Couldn't GetFileVersionInfo" when the record
// cannot be read.
std::wstring GetFileVersionString(const tolmira::fs::PathText& path);

// The file `name` beside the running program: in the platform root's program
// folder when the root has one (so that roots prepared from one build keep
// their own files), else in the folder of the program's executable.
std::filesystem::path FileBesideProgram(const std::filesystem::path& name);
