#pragma once
// The command lines that the terminal runs: an execute request of the
// server, and what its run-once values name. A line that starts with a
// program on the terminal's drive ("C:\Winnt\System32\Winmsd.exe /s /f",
// also in double quotes) runs that file of the disk, with the rest of the
// line as its arguments, split into words as the terminal's system splits
// them; no shell reads that line. As on the terminal's system, a path
// without quotes may hold blanks ("C:\Program Files\Tolmira\Holdvane.exe"):
// the program is the shortest part of the line, up to a blank, that names a
// file. A path holds at most 259 characters there, so a longer part names
// none and is not looked for, and each part's search ends at its first name
// that the disk does not hold: however long the line, its search costs
// little more than that of its first 259 characters.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "terminal/agent/terminal/terminal_disk.h"

// A program of the disk and the arguments that follow it on its line (as
// written, with their leading blank).
struct DiskProgram {
  std::filesystem::path file;
  std::string arguments;
};

// The program of the disk that the line names; no value when the line does
// not start with a path on the drive, or names no file of the disk (or one
// that would leave it).
std::optional<DiskProgram> FindDiskProgram(const TerminalDisk& disk, const std::string& commandLine);

// The words for RunChild that start the program itself with its arguments
// (tolmira::text::split_arguments).
std::vector<std::string> DiskProgramWords(const DiskProgram& program);

// An execute request's line: the program of the disk that it names, any
// other line (one that does not start with a path on the drive) as it is,
// in the shell. No value when the line names a program on the drive that
// the disk does not hold (or that would leave it).
std::optional<std::vector<std::string>> TerminalCommand(const TerminalDisk& disk, const std::string& commandLine);
