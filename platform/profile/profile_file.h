#pragma once
// Where an INI file lies, and the guarded read-modify-write of one.
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/base/win_types.h"
#include "platform/fs/files/file_content.h"
#include "platform/fs/paths/path_text.h"
#include "platform/fs/result.h"
#include "platform/profile/ini_document.h"

namespace tolmira::profile {

// A bare file name lies in the Windows directory; other names are mapped.
fs::Result<std::filesystem::path> locate(const fs::PathText& file);

// The file's document, to read (document_cache.h: kept while the file does
// not change); an empty one when the file cannot be read.
std::shared_ptr<const IniDocument> load(const fs::PathText& file);

// Reads the file (a missing one as a new document of new_file encoding),
// lets edit change the document, and writes it back when edit reports a
// change. One writer of the file at a time (write_lock.h); the file is
// replaced atomically, flushed to the disk first when `durability` asks.
LONG update(const fs::PathText& file, Encoding new_file, const std::function<bool(IniDocument&)>& edit,
            fs::Durability durability = fs::Durability::synced);

}  // namespace tolmira::profile
