#pragma once
// The reboot test of a package script.
#include <string_view>

// Whether the script's last command is RB (reboot): the last letter of the
// file (a byte from 'A' to 'z', so that line ends, blanks, digits and quotes
// after the command are passed over) must end the pair R B in either case,
// and the byte before the pair must not be ';', which comments a line out.
// False for a file that cannot be read, is empty or has no such pair.
bool ScriptEndsWithReboot(std::wstring_view scriptPath);
