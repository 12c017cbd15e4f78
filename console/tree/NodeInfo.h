#pragma once
// The node header: the record from which a node is created and which the
// data object hands out. Callers zero the whole record (value-initialise it)
// before filling it.
#include <cstddef>
#include <cstdint>

#include "platform/mmc/mmc_types.h"

class CNode;

inline constexpr std::size_t kNodeNameChars = 128;
inline constexpr std::size_t kNodeDescriptionChars = 256;

struct NODEINFO {
  wchar_t szName[kNodeNameChars];
  wchar_t szDescription[kNodeDescriptionChars];
  // The node's address once it is in the tree; wide enough for an address.
  MMC_COOKIE cookie;
  std::int32_t nNodeType;
  std::int32_t nChildItemType;
  CNode* pParent;
  std::int32_t nReserved1;
  std::int32_t nReserved2;
  std::int32_t nImage;
};
