#pragma once
// The checks that add-on names and the add-on list file pass before they
// reach the terminal's registry or a file: each is a management code of this
// library, or 0 when the text may be used.
#include <string_view>

// An add-on name becomes a key name on the terminal: 1216 when empty, 2002
// when it holds a line break, "..", "\" or "/".
int CheckAddOnName(std::string_view addOn);

// The add-on list file is named relative to the repository and must stay
// inside it: 2003 for an empty repository path, a name that is absolute,
// names a drive, holds ".." or a line break; 1214 for a name without its
// own folder.
int CheckAddOnListFile(std::string_view repositoryPath, std::string_view iniFile);

// The list from the terminal becomes a value of the list file: 2004 when it
// holds a line break, "..", "\" or "/", which no list of add-on names holds.
int CheckAddOnList(std::string_view list);
