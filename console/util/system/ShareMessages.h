#pragma once
// The messages of share connections, and the record of whether the console
// made the connection it may later cancel.
#include <string>
#include <string_view>

#include "platform/base/win_types.h"

namespace quillane {

// Message ids of ConnectShare that show a box; any other id fails silently.
inline constexpr UINT IDS_WIZARD_REPOSITORY_CONNECT = 1249;
inline constexpr UINT IDS_CONNECT_SHARE_FAILED = 1270;
// The temporary client script's share.
inline constexpr UINT IDS_SCRIPT_SHARE_CONNECT = 1271;

// Process-wide: set by the first connection attempt after load or after the
// console cancelled a connection it made. A first answer of 85 (the
// connection was there already) means the console did not make it.
class ShareConnectionRecord {
 public:
  static void NoteAttempt(LONG result);
  static bool Attempted();
  static bool MadeByConsole();
  static void ClearAttempt();

 private:
  static bool attempted_;
  static bool made_by_console_;
};

// The text of a failed connection for message id 1249, 1270 or 1271; empty for
// any other id.
std::wstring ConnectFailureText(UINT message_id, std::wstring_view product, std::wstring_view share,
                                std::wstring_view user, LONG code);
// The text of a failed disconnection.
std::wstring DisconnectFailureText(std::wstring_view product, std::wstring_view share, LONG code);

}  // namespace quillane
