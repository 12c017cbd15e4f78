/*
 * Splits the share account's user into domain and name and writes the path, both parts and the
 * scrambled password as one profile section of swrep.ini in the base directory; true only when
 * that write succeeds.
 */
#include "console/dbsetup/SwrepIni.h"

#include <vector>

#include "common/service_config_names.h"
#include "console/util/system/LoggedOnUser.h"
#include "console/util/system/PasswordScrambling.h"
#include "platform/fs/paths/path_text.h"
#include "platform/profile/profile.h"

namespace quillane {

bool WriteSwrepIni(const std::wstring& baseDir, const SwrepAccount& account) {
  std::wstring domain;
  std::wstring user = account.user;
  // The first backslash splits: "CORP\ann" gives domain CORP and user ann; a bare name takes this
  // computer's name as domain, and when that cannot be read nothing is written.
  if (const std::size_t slash = user.find(L'\\'); slash != std::wstring::npos) {
    domain = user.substr(0, slash);
    user.erase(0, slash + 1);
  } else if (!GetLocalComputerName(domain)) {
    return false;
  }
  const std::vector<std::wstring> lines = {
      L"path=" + account.path,
      L"DOMAIN=" + domain,
      L"USERNAME=" + user,
      L"PASSWORD=" + std::wstring(ScrambleString(account.password)),
  };
  const std::wstring file = tolmira::fs::join_path_text(baseDir, L"swrep.ini");
  return tolmira::profile::write_section(tolmira::fs::PathText(file), config_names::kSwrepSection, lines) ==
         ERROR_SUCCESS;
}

}  // namespace quillane
