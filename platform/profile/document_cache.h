#pragma once
// The documents of INI files read lately, kept while each file stays as it
// was, so that reading the keys of a large file one after another parses it
// once instead of once per key.
//
// A file counts as unchanged while its device, inode, size, modification
// time and change time are those it had when it was read. A file changed
// within the last seconds is read again every time and not kept: file
// times move in steps of a clock tick, and a file rewritten twice within one
// tick to the same size (an inode can be used again after a replace) would
// otherwise look unchanged. At most kKeptDocuments files are kept; beyond
// that the one unused longest goes. Safe to use from several threads.
#include <cstddef>
#include <filesystem>
#include <memory>

#include "platform/profile/ini_document.h"

namespace tolmira::profile {

inline constexpr std::size_t kKeptDocuments = 16;

// The document of the file; an empty one when the file cannot be read.
std::shared_ptr<const IniDocument> read_document(const std::filesystem::path& path);

}  // namespace tolmira::profile
