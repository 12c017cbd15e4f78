#pragma once
// The task allocator: memory that one side of an interface allocates and the
// other frees (strings handed out by a COM object, for example).
#include <cstddef>

// A block of `bytes`, or null when there is no memory.
void* CoTaskMemAlloc(std::size_t bytes);
// Frees a block from CoTaskMemAlloc; null is allowed.
void CoTaskMemFree(void* block);
