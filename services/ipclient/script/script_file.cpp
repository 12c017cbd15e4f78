// Reading a script's lines and writing its message.

#include "services/ipclient/script/script_file.h"

#include "platform/fs/files/file_ops.h"
#include "platform/text/bounded_copy.h"

ScriptSection ReadScriptSection(std::wstring_view scriptPath, CSectionReader& reader) {
  const tolmira::fs::PathText path(scriptPath);
  if (scriptPath.empty() || !tolmira::fs::file_exists(path) || reader.Read(path, L"Script") == 0) {
    return ScriptSection::unreadable;
  }
  return reader.First() == 0 ? ScriptSection::empty : ScriptSection::lines;
}

void WriteScriptMessage(wchar_t* message, int messageSize, std::wstring_view text) {
  if (message != nullptr && messageSize > 0) {
    tolmira::text::copy_bounded(message, static_cast<std::size_t>(messageSize), text);
  }
}
