#pragma once
// The file work of the package wizard's Create step in the MASTER
// repository R: the dated backup of a package it replaces (R\Backup), the
// copy of the package's folder and file into R, the clean-up of a failed
// copy and the restore of the backup. The paths live in the sheet, which
// keeps them for the restore.
#include <atomic>
#include <functional>
#include <string>

#include "platform/time/datetime.h"

class QWidget;

namespace quillane {

class CSheetSWPkgWiz;

enum class PackageCopyResult {
  copied,
  failed,
  missingFolder,  // the package file has no folder beside it
  canceled,       // the user cancelled the copy
};

class CPackageCopy {
 public:
  // `showPercent` gets the copied share of each file (0 to 100); `cancel`
  // is read between chunks and items. Messages are owned by `owner`.
  CPackageCopy(CSheetSWPkgWiz& sheet, QWidget* owner, std::function<void(int percent)> showPercent,
               const std::atomic<bool>& cancel);

  // Moves the package of the same file name out of R into R\Backup, its
  // names stamped with `now` ("%m-%d-%Y-%H-%M-%S-"), and keeps the backup's
  // paths in the sheet. A failure puts back what was moved; a backup of the
  // same stamp is never overwritten.
  bool BackUp(const tolmira::time::DateTime& now);
  // Copies the package file's folder and then the file into R and clears
  // their read-only marks. A failure removes what was copied.
  PackageCopyResult CopyIn();
  // Deletes the copied package file and its folder from R.
  void CleanUp();
  // Puts the file and folder that the backup moved back into R.
  bool Restore();

 private:
  bool CopyFile(const std::wstring& from, const std::wstring& to, const std::atomic<bool>& cancel);
  bool CopyTree(const std::wstring& from, const std::wstring& toFolder, const std::atomic<bool>& cancel);
  void DeleteFile(const std::wstring& path);

  CSheetSWPkgWiz& sheet_;
  QWidget* owner_;
  std::function<void(int percent)> showPercent_;
  const std::atomic<bool>& cancel_;
};

}  // namespace quillane
