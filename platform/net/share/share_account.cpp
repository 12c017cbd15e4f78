/*
 * Decides whether a share admits an account by reading the account file beside the share's folder.
 * check_share_account finds and reads the file, then looks for the first line whose user matches.
 * password_matches hashes the given password with crypt_r, using the stored hash as the setting,
 * and compares the two texts in constant time.
 */
#include "platform/net/share/share_account.h"

#include <crypt.h>

#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include "platform/fs/files/file_content.h"
#include "platform/text/text.h"

namespace tolmira::net {

namespace {

// Compares without stopping at the first difference, so that the time taken
// tells nothing about the stored hash.
bool same_text(std::string_view a, std::string_view b) {
  // Only the length can show in the timing.
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  // The XORs of all byte pairs are ORed together, so one differing byte leaves a nonzero result.
  for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

bool password_matches(std::string_view password, const std::string& hash) {
  // A hash starting with '*' or '!' never matches.
  if (hash.empty() || hash[0] == '*' || hash[0] == '!') return false;  // locked account
  // The crypt_data work area is large, so it lives on the heap, not on the stack.
  const auto work = std::make_unique<crypt_data>();
  std::memset(work.get(), 0, sizeof(crypt_data));
  // The stored hash names the algorithm and the salt, so a right password reproduces it exactly.
  const char* computed = ::crypt_r(std::string(password).c_str(), hash.c_str(), work.get());
  // A computed result starting with '*' is crypt's failure token, and it must never count as a
  // match.
  return computed != nullptr && computed[0] != '*' && same_text(computed, hash);
}

}  // namespace

std::filesystem::path share_account_file(const std::filesystem::path& share_folder) {
  std::filesystem::path file = share_folder;
  // Appending to the last component turns ".../shares/DOCS" into ".../shares/DOCS.account";
  // operator/ would make a child path instead.
  file += ".account";
  return file;
}

LONG check_share_account(const std::filesystem::path& share_folder, std::string_view user,
                         std::string_view password) {
  const std::filesystem::path file = share_account_file(share_folder);
  std::error_code ec;
  // symlink_status makes a link count as present even when it is dangling. A file that is simply
  // absent admits everyone, and any other error refuses.
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
    return ec && ec != std::errc::no_such_file_or_directory ? ERROR_LOGON_FAILURE : ERROR_SUCCESS;
  }
  const auto content = fs::read_file(file);
  if (!content) return ERROR_LOGON_FAILURE;

  std::string_view rest = *content;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A last line without a newline is still read.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Lines ending in CRLF are accepted.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    // The first line naming the user decides; later lines for the same user are never reached.
    if (!text::iequals(text::widen(line.substr(0, colon)), text::widen(user))) continue;
    return password_matches(password, std::string(line.substr(colon + 1))) ? ERROR_SUCCESS : ERROR_LOGON_FAILURE;
  }
  return ERROR_LOGON_FAILURE;
}

}  // namespace tolmira::net
