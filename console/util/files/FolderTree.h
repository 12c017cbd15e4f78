#pragma once
// File and folder-tree operations of the console, without questions or
// progress windows.
#include "platform/fs/paths/path_text.h"

class QWidget;

namespace quillane {

// The path's attributes can be read (file or folder).
bool FileExists(const tolmira::fs::PathText& path);
// Deletes the path and everything below it.
bool DeleteFolderTree(const tolmira::fs::PathText& path);
// Renames a file or folder; an existing new path is not replaced.
bool RenameFolder(QWidget* owner, const tolmira::fs::PathText& old_path, const tolmira::fs::PathText& new_path);
// Lets the application handle the events that are waiting, then returns.
void PumpWaitingMessages();

}  // namespace quillane
