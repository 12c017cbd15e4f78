/*
 * Turns share connection and disconnection failure codes into message texts, and keeps
 * process-wide flags about whether the console made the current connection. A connect text is a
 * head chosen by message id and formatted with product, share and user. The system's error text
 * follows, then a hint for two codes. CWinEx calls NoteAttempt after each connect, then
 * MadeByConsole and ClearAttempt before it cancels a connection.
 */
#include "console/util/system/ShareMessages.h"

#include "console/util/text/ErrorText.h"
#include "platform/text/format.h"

namespace quillane {
namespace {

constexpr std::wstring_view kHeadWizard =
    L"This wizard cannot be run because %s could not connect to the Software Repository %s as user \"%s\".";
constexpr std::wstring_view kHeadConnect = L"%s could not connect to '%s' as '%s': ";
constexpr std::wstring_view kHeadScript = L"%s could not connect to %s as user \"%s\".  ";
constexpr std::wstring_view kCredentialConflictHint =
    L"This can occur if a previous connection to the resource is holding the security token.  Type 'net use' "
    L"from a command prompt and delete any open connections to the resource or try logging out and logging back "
    L"in.  It is recommended you use DOMAIN accounts instead of local accounts for all Software Repository "
    L"connections.";
constexpr std::wstring_view kMissingPrefixHint =
    L"The username is missing its domain or local machine prefix.  If you are trying to connect to '%s' with a "
    L"local account, the account must be specified as '%s\\%s'.  If you wish to use a domain account, the account "
    L"must be specified as 'DOMAIN\\%s'.";
constexpr std::wstring_view kCheckRepositoriesHint =
    L"Please check the connection information for each of the Software Repositories in the Configuration Manager.";
constexpr std::wstring_view kDisconnectHead = L"%s could not close the remote directory '%s' ";

// Only these four codes add a reason. Any other code gives an empty view, so the disconnect text
// ends after its head.
std::wstring_view DisconnectReason(LONG code) {
  switch (code) {
    case 1205: return L"because: The system is unable to open the user profile to process persistent connections.";
    case 1206: return L"because: The user profile is in an incorrect format.";
    case 1208: return L"because: An extended error occured.";
    case 2404: return L"because: The device is in use by an active process and cannot be disconnected.";
    default: return {};
  }
}

}  // namespace

bool ShareConnectionRecord::attempted_ = false;
bool ShareConnectionRecord::made_by_console_ = false;

void ShareConnectionRecord::NoteAttempt(LONG result) {
  // Only the first result since load or since ClearAttempt counts. A later ERROR_ALREADY_ASSIGNED
  // cannot turn made_by_console_ off until the next ClearAttempt.
  if (attempted_) return;
  attempted_ = true;
  // Every result except ERROR_ALREADY_ASSIGNED counts as made by the console, including a failure.
  made_by_console_ = result != ERROR_ALREADY_ASSIGNED;
}

bool ShareConnectionRecord::Attempted() { return attempted_; }
bool ShareConnectionRecord::MadeByConsole() { return made_by_console_; }
// made_by_console_ keeps its value here; only the next NoteAttempt changes it.
void ShareConnectionRecord::ClearAttempt() { attempted_ = false; }

std::wstring ConnectFailureText(UINT message_id, std::wstring_view product, std::wstring_view share,
                                std::wstring_view user, LONG code) {
  std::wstring_view head;
  if (message_id == IDS_WIZARD_REPOSITORY_CONNECT) head = kHeadWizard;
  else if (message_id == IDS_CONNECT_SHARE_FAILED) head = kHeadConnect;
  else if (message_id == IDS_SCRIPT_SHARE_CONNECT) head = kHeadScript;
  else return {};
  // The system texts end in "\r\n", as the error text tests show.
  std::wstring system_text = GetErrorText(code);
  std::wstring hint;
  if (code == ERROR_SESSION_CREDENTIAL_CONFLICT) {
    // Cuts the last two characters, the line break, so the hint continues on the same line as the
    // system text.
    system_text.resize(system_text.size() - 2);
    hint = kCredentialConflictHint;
  } else if (code == ERROR_LOGON_FAILURE) {
    // A user without a backslash has no domain or machine prefix. For share "\\srv" and user
    // "bob", host is "srv" and the hint suggests 'srv\bob' or 'DOMAIN\bob'.
    if (user.find(L'\\') == std::wstring_view::npos) {
      const std::wstring_view host = share.starts_with(L"\\\\") ? share.substr(2) : share;
      hint = L"\r\n" + tolmira::text::format(kMissingPrefixHint, share, host, user, user) + L"\r\n";
    }
    // Every logon failure gets this line, with or without the prefix hint above it.
    hint += L"\r\n" + std::wstring(kCheckRepositoriesHint);
  }
  // Order: formatted head, two blanks, system text, then any hint.
  return tolmira::text::format(head, product, share, user) + L"  " + system_text + hint;
}

std::wstring DisconnectFailureText(std::wstring_view product, std::wstring_view share, LONG code) {
  return tolmira::text::format(kDisconnectHead, product, share) + std::wstring(DisconnectReason(code));
}

}  // namespace quillane
