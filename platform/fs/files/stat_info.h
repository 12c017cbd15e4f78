#pragma once
// Win32 views of stat(2) results, shared by the operations of this facility.
#include <sys/stat.h>

#include <chrono>

#include "platform/base/win_types.h"

namespace tolmira::fs {

inline constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// FILE_ATTRIBUTE_DIRECTORY / FILE_ATTRIBUTE_READONLY, or FILE_ATTRIBUTE_NORMAL.
DWORD attributes_of(const struct stat& st);

// True when no one has a write permission bit: the read-only attribute.
bool is_read_only(const struct stat& st);

std::chrono::system_clock::time_point modification_time(const struct stat& st);

}  // namespace tolmira::fs
