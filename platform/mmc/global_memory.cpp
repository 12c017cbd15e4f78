/*
 * Implements global memory blocks as heap objects holding a byte vector and a lock count, where a
 * handle is a pointer to that object. Allocating and resizing catch allocation failures and return
 * null instead.
 */
#include "platform/mmc/global_memory.h"

#include <new>
#include <stdexcept>
#include <vector>

namespace tolmira::mmc {

struct GlobalBlock {
  std::vector<unsigned char> bytes;
  int locks = 0;
};

}  // namespace tolmira::mmc

HGLOBAL GlobalAlloc(UINT /*flags*/, SIZE_T bytes) {
  try {
    // The vector value-initialises its bytes, so every new block starts zeroed whatever flags are
    // passed.
    return new tolmira::mmc::GlobalBlock{std::vector<unsigned char>(bytes), 0};
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

void* GlobalLock(HGLOBAL block) {
  if (block == nullptr || block->bytes.empty()) return nullptr;
  ++block->locks;
  return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
  if (block == nullptr || block->locks == 0) return 0;
  --block->locks;
  // A lock taken twice needs two unlocks. The first returns 1 (still locked), and the second
  // returns 0.
  return block->locks > 0 ? 1 : 0;
}

SIZE_T GlobalSize(HGLOBAL block) { return block ? block->bytes.size() : 0; }

HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT /*flags*/) {
  if (block == nullptr) return nullptr;
  try {
    block->bytes.resize(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
  return block;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  delete block;
  return nullptr;
}
