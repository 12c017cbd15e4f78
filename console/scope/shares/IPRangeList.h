#pragma once
// The IP-range lists of IPRanges.txt and of a range selection: the line
// form, the console's order and the sameness of two ranges.
#include <list>
#include <string>
#include <string_view>

#include "console/tree/IPRangeInfo.h"

namespace quillane {

// The discovery files on the MASTER share.
inline constexpr const wchar_t* kIPRangesFileName = L"IPRanges.txt";
inline constexpr const wchar_t* kSelectedIPsFileName = L"SelectedIPs.txt";

// Splits a line at its first comma into the range; false for a line without
// a comma or with nothing after it.
bool ParseIPRangeLine(std::wstring_view line, tag_IPRANGEINFO& range);
// The line of a range without its line end: start, comma, end.
std::wstring IPRangeLine(const tag_IPRANGEINFO& range);

// The four octets of a dotted address; a missing or unreadable octet is 0.
struct IPOctets {
  int octet[4] = {};
};
IPOctets ParseOctets(std::wstring_view address);

// The console's order: the start address octet by octet, then the last
// octet of the end address.
bool IPRangeSortsBefore(const tag_IPRANGEINFO& first, const tag_IPRANGEINFO& second);
// Equal start addresses and equal last octets of the end addresses.
bool SameIPRange(const tag_IPRANGEINFO& first, const tag_IPRANGEINFO& second);
// Inserts the range before the first entry that sorts after it, or at the
// end.
void InsertIPRange(std::list<tag_IPRANGEINFO>& ranges, const tag_IPRANGEINFO& range);

}  // namespace quillane
