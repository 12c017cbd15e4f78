#pragma once
// Temporary files of the library on the server: new, empty files with
// unique names in the folder swrep\temp under the base directory.

#include <optional>
#include <string>
#include <string_view>

// Creates the file (and the folder when missing) and returns its path with
// the extension ("reg", "ini"; "tmp" when empty); no value when there is no
// base directory or the file cannot be created.
std::optional<std::wstring> CreateTemporaryFile(std::wstring_view extension);
