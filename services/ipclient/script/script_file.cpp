// Reading a script's lines and writing its message.

#include "services/ipclient/script/script_file.h"

#include "platform/fs/files/file_ops.h"
#include "platform/text/bounded_copy.h"
#include "services/ipclient/script/script_interpreter.h"

std::optional<int> ReadScriptLines(std::wstring_view scriptPath, CSectionReader& reader, int resultWhenEmpty,
                                   wchar_t* message, int messageSize) {
  const tolmira::fs::PathText path(scriptPath);
  // An empty path, a missing file or an unreadable [Script] section all end the run as failed,
  // whatever `resultWhenEmpty` is.
  if (scriptPath.empty() || !tolmira::fs::file_exists(path) || reader.Read(path, L"Script") == 0) {
    WriteScriptMessage(message, messageSize, kScriptUnreadableMessage);
    return kScriptFailed;
  }
  // A section without lines ends with the caller's result, and PV_MGT_Obj passes kScriptSucceeded.
  if (reader.First() == 0) {
    WriteScriptMessage(message, messageSize, kScriptNoCommandsMessage);
    return resultWhenEmpty;
  }
  return std::nullopt;
}

void WriteScriptMessage(wchar_t* message, int messageSize, std::wstring_view text) {
  // A null buffer, or a size of zero or below, leaves the message untouched.
  if (message != nullptr && messageSize > 0) {
    tolmira::text::copy_bounded(message, static_cast<std::size_t>(messageSize), text);
  }
}
