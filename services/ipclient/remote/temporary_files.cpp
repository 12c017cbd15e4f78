/*
 * Creates a new empty file with the prefix pv in swrep\temp under the global base directory,
 * making the folders when missing. An empty base directory, a failed folder creation or a failed
 * file creation gives no value.
 */
#include "services/ipclient/remote/temporary_files.h"

#include "platform/fs/files/file_ops.h"
#include "platform/fs/paths/path_text.h"
#include "platform/fs/files/temp_files.h"
#include "services/ipclient/brantock_globals.h"

std::optional<std::wstring> CreateTemporaryFile(std::wstring_view extension) {
  const std::wstring base = GetGlobalTransferSettings().baseDirectory;
  if (base.empty()) return std::nullopt;
  const std::wstring folder = tolmira::fs::join_path_text(tolmira::fs::join_path_text(base, L"swrep"), L"temp");
  if (tolmira::fs::make_directories(folder) != ERROR_SUCCESS) return std::nullopt;
  auto created = tolmira::fs::make_temp_file(folder, L"pv", extension.empty() ? L"tmp" : extension);
  if (!created) return std::nullopt;
  return std::move(created).value();
}
