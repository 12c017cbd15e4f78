#pragma once
// swrep.ini in the base directory: the MASTER repository's path and the
// account the services connect its share with, which the client
// communications service imports into the database when it starts and then
// deletes. The password is stored scrambled, as the database keeps it.
#include <string>

namespace quillane {

struct SwrepAccount {
  std::wstring path;      // \\SERVER\SHARE\...
  std::wstring user;      // DOMAIN\user, or a user of the repository's server
  std::wstring password;  // plain text
};

// Writes the file (replacing one that is there); false when it cannot be
// written or a value holds a line break.
bool WriteSwrepIni(const std::wstring& baseDir, const SwrepAccount& account);

}  // namespace quillane
