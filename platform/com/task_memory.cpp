/*
 * Backs the task allocator with malloc and free, so freeing null does nothing.
 */
#include "platform/com/task_memory.h"

#include <cstdlib>

void* CoTaskMemAlloc(std::size_t bytes) { return std::malloc(bytes); }

void CoTaskMemFree(void* block) { std::free(block); }
