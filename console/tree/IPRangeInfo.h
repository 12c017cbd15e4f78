#pragma once
// One range of IPv4 addresses, as IPRanges.txt and a range selection hold it.
#include <string>

struct tag_IPRANGEINFO {
  std::wstring StartAddress;  // dotted decimal
  std::wstring EndAddress;    // dotted decimal
};
