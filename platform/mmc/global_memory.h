#pragma once
// Global memory blocks: memory that one side of a data exchange allocates
// and the other reads and frees (clipboard-format payloads of data objects).
// A block is locked to reach its bytes; a stream on a block may grow it.
#include <cstddef>

#include "platform/base/win_types.h"

namespace tolmira::mmc {
struct GlobalBlock;
}  // namespace tolmira::mmc

using HGLOBAL = tolmira::mmc::GlobalBlock*;
using SIZE_T = std::size_t;

// Allocation flags. Every block here can move and is shareable, so the
// flags other than GMEM_ZEROINIT only document the caller's intent; the
// bytes of a new block are zero in any case.
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A new block of `bytes` zero bytes (a block of 0 bytes is allowed), or
// null when there is no memory.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The first byte of the block (valid until the block grows or is freed), or
// null for a null handle or an empty block.
void* GlobalLock(HGLOBAL block);
// Ends a GlobalLock; FALSE once no lock is held (as after the last unlock).
BOOL GlobalUnlock(HGLOBAL block);
// The size of the block in bytes; 0 for a null handle.
SIZE_T GlobalSize(HGLOBAL block);
// Changes the size, keeping the leading bytes; new bytes are zero. Returns
// the block, or null (the block unchanged) for a null handle or no memory.
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
// Frees the block: null on success, the handle back when it cannot be freed
// (never the case for a valid handle). Null is allowed.
HGLOBAL GlobalFree(HGLOBAL block);
