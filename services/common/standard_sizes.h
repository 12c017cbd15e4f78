#pragma once
// Rounding of reported memory and flash sizes (in MB) to the standard sizes
// of the terminals: the nearest table entry, the smaller one on a tie; 0 for
// a negative size.

int RoundRamSize(int mb);    // 16, 24, 32, 40, 48, 56, 64, 72, 80, 96, 128, 192
int RoundFlashSize(int mb);  // 4 ... 288, then 1024 to 12288 in steps of 1024

// The same routines under the names that the database server's callers use.
inline int NearestRamSize(int mb) { return RoundRamSize(mb); }
inline int NearestFlashSize(int mb) { return RoundFlashSize(mb); }
