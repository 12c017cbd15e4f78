/*
 * Wraps platform file operations for the console, turning their codes into true for ERROR_SUCCESS
 * and false otherwise, and lets waiting Qt events run during long work.
 */
#include "console/util/files/FolderTree.h"

#include <QCoreApplication>

#include "platform/fs/files/file_ops.h"
#include "platform/fs/files/tree_ops.h"

namespace quillane {

bool FileExists(const tolmira::fs::PathText& path) { return tolmira::fs::file_exists(path); }

bool DeleteFolderTree(const tolmira::fs::PathText& path) { return tolmira::fs::delete_tree(path) == ERROR_SUCCESS; }

bool RenameFolder(QWidget* /*owner: no confirmation is asked*/, const tolmira::fs::PathText& old_path,
                  const tolmira::fs::PathText& new_path) {
  return tolmira::fs::move_file(old_path, new_path, false) == ERROR_SUCCESS;
}

void PumpWaitingMessages() {
  // Without an application instance there is no event queue to serve, so the call does nothing.
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

}  // namespace quillane
