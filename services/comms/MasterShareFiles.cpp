/*
 * WriteMgtClientFile asks the database for the MGT clients' MAC and IP lists, MgtClientLines pairs
 * them into CR LF lines, and the file is replaced whole. MasterShareFile builds such a path on the
 * library's share.
 */
#include "services/comms/MasterShareFiles.h"

#include <algorithm>

#include "platform/fs/files/file_content.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "services/dbif/Vosk.h"
#include "services/ipclient/brantock_globals.h"

namespace {
constexpr std::size_t kMaxLineChars = 99;
}

std::wstring MasterShareFile(std::wstring_view name) {
  const std::wstring share = GetGlobalShare();
  if (share.empty()) return {};
  return share + L"\\" + std::wstring(name);
}

std::string MgtClientLines(const std::vector<std::wstring>& macs, const std::vector<std::wstring>& addresses) {
  std::string text;
  // Entries beyond the end of the shorter list are dropped.
  const std::size_t count = std::min(macs.size(), addresses.size());
  for (std::size_t i = 0; i < count; ++i) {
    std::wstring line = tolmira::text::format(L"%s : %s", macs[i], addresses[i]);
    // The cut comes before CR LF is added, so a line holds at most 101 bytes.
    if (line.size() > kMaxLineChars) line.resize(kMaxLineChars);
    text += tolmira::text::narrow(line) + "\r\n";
  }
  return text;
}

bool WriteMgtClientFile(long db, const std::wstring& path, bool& written) {
  written = false;
  std::vector<std::wstring> macs;
  std::vector<std::wstring> addresses;
  if (DB_GetClientsForMGT(db, macs, addresses) <= 0) return true;
  written = true;
  // An empty path, such as MasterShareFile gives when no share is set, fails with `written`
  // already true.
  if (path.empty()) return false;
  return tolmira::fs::replace_file(path, MgtClientLines(macs, addresses)) == ERROR_SUCCESS;
}
