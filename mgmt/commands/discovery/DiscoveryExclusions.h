#pragma once
// The units a discovery leaves out: the MACs of the repository's
// Exclusion.Txt, one "MAC:IP" or "MAC,IP" line per unit, written by the
// client-communications service.
#include <string>
#include <string_view>
#include <vector>

// The MACs (12 upper-case hexadecimal digits each) of the file's lines that
// parse; lines are read up to 126 characters (a longer one is read as several)
// and the others ignored.
std::vector<std::string> ExclusionMacs(std::string_view content);

// Whether a MAC text, in any letter case, is one of the excluded MACs.
bool IsExcludedMac(const std::vector<std::string>& excluded, std::string_view macText);
