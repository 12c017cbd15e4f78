/*
 * Builds the text that a terminal shows as an administrator message and finds the user name of the
 * running process. ComposeTerminalMessage puts user@computer at the head of the text only when
 * both names are present, non-empty and within the sender limits. Otherwise it uses ADMIN. It then
 * cuts the whole line to the terminal's limit. ProcessUserName gives the user half by looking up
 * the effective uid in the password database.
 */
#include "mgmt/termcfg/terminal/TerminalMessage.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "mgmt/termcfg/TextRules.h"
#include "platform/text/format.h"

std::string ComposeTerminalMessage(const std::optional<std::string>& user, const std::optional<std::string>& computer,
                                   std::string_view text) {
  // One name that fails its check is enough to drop both names. A 16-character user exceeds
  // kSenderUserMax (15), so "From ADMIN" is used even though the computer name fits.
  const bool known = user && !user->empty() && user->size() <= kSenderUserMax && computer && !computer->empty() &&
                     computer->size() <= kSenderComputerMax;
  const std::string message = known ? tolmira::text::format("From %s@%s >>> %s", *user, *computer, text)
                                    : tolmira::text::format("From ADMIN >>> %s", text);
  // The limit includes the header. With the 15-character "From ADMIN >>> " header, a 300-character
  // text keeps 239 characters.
  return std::string(CutText(message, kTerminalMessageMax));
}

std::optional<std::string> ProcessUserName() {
  // sysconf returns -1 when the system sets no size limit, and 16384 bytes are used in that case.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A failing call, a buffer that is too small, and a uid with no entry all give nullopt. The call
  // is not retried with a larger buffer.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  // pw_name points into the local buffer, so the name is copied out before the buffer is freed.
  return std::string(found->pw_name);
}
