/*
 * Copies a package file and its folder of the same name into the repository. It can first move an
 * existing copy into a time-stamped backup, and can put that backup back. The paths live on the
 * wizard sheet: BackUp sets the repository and backup paths that Restore reads, and CopyIn sets
 * the repository file path that CleanUp reads. Copies report progress through showPercent_ and
 * stop when the shared cancel flag is set. A restore ignores that flag.
 */
#include "console/packages/PackageCopy.h"

#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/packages/PackageFileCheck.h"
#include "console/packages/SheetSWPkgWiz.h"
#include "console/util/files/FolderTree.h"
#include "console/util/system/WinEx.h"
#include "platform/fs/files/file_copy.h"
#include "platform/fs/files/file_ops.h"
#include "platform/text/format.h"

namespace quillane {
namespace {

constexpr const wchar_t* kBackupFolder = L"Backup\\";
// Month, day, year, hour, minute and second joined by dashes, with a trailing dash before the file
// or folder name.
constexpr const wchar_t* kBackupStamp = L"%m-%d-%Y-%H-%M-%S-";
constexpr const wchar_t* kCleanUpFailedText = L"%s could not perform clean-up on the file %s.";
constexpr std::size_t kExtensionChars = 4;  // ".tsp"

std::wstring WithoutExtension(const std::wstring& path) {
  // Drops the last four characters whatever they are, so "R\a.tsp" gives "R\a". A path shorter
  // than four characters gives an empty string.
  return path.size() >= kExtensionChars ? path.substr(0, path.size() - kExtensionChars) : std::wstring();
}

void ClearReadOnly(const std::wstring& path) {
  // Nothing changes when the attributes cannot be read.
  if (const auto current = tolmira::fs::attributes(path)) {
    tolmira::fs::set_attributes(path, *current & ~FILE_ATTRIBUTE_READONLY);
  }
}

}  // namespace

CPackageCopy::CPackageCopy(CSheetSWPkgWiz& sheet, QWidget* owner, std::function<void(int percent)> showPercent,
                           const std::atomic<bool>& cancel)
    : sheet_(sheet), owner_(owner), showPercent_(std::move(showPercent)), cancel_(cancel) {}

bool CPackageCopy::CopyFile(const std::wstring& from, const std::wstring& to, const std::atomic<bool>& cancel) {
  tolmira::fs::CopyOptions options;
  options.cancel = &cancel;
  options.progress = [this, &cancel](std::uint64_t copied, std::uint64_t total) {
    // For example, 512 of 2048 bytes copied shows 25; an empty file shows 100.
    showPercent_(total == 0 ? 100 : static_cast<int>(copied * 100 / total));
    // Waiting messages are pumped between progress reports so the UI keeps responding during the
    // copy. The callback returns false once cancel is set.
    PumpWaitingMessages();
    return !cancel.load();
  };
  return tolmira::fs::copy_with_progress(from, to, options) == ERROR_SUCCESS;
}

bool CPackageCopy::CopyTree(const std::wstring& from, const std::wstring& toFolder, const std::atomic<bool>& cancel) {
  CWinEx helper(owner_, kProductName);
  // The tree lands inside toFolder under its own last path component, which is why BackUp and
  // Restore rename it afterwards.
  return helper.CopyFolderTree(owner_, from, toFolder, [&cancel](const std::filesystem::path&) {
    PumpWaitingMessages();
    return !cancel.load();
  });
}

void CPackageCopy::DeleteFile(const std::wstring& path) {
  // A file that is absent counts as done; a failed delete only warns and does not stop the caller.
  if (!FileExists(path) || tolmira::fs::delete_file(path) == ERROR_SUCCESS) return;
  MsgBoxText(tolmira::text::format(kCleanUpFailedText, kProductName, path), owner_, kBoxWarning);
}

bool CPackageCopy::BackUp(const tolmira::time::DateTime& now) {
  const std::wstring& repository = sheet_.m_repositoryPath;
  const std::wstring fileName = PackageFileName(sheet_.PackageFilePath());
  const std::wstring stem = WithoutExtension(fileName);
  const std::wstring backup = repository + kBackupFolder;
  const std::wstring stamp = now.format(kBackupStamp);
  const std::wstring backupFile = backup + stamp + fileName;
  const std::wstring backupFolder = backup + stamp + stem;
  sheet_.m_repositoryFilePath = repository + fileName;
  sheet_.m_repositoryFolderPath = repository + stem;
  // The restore puts back only what this backup moved.
  sheet_.m_backupFilePath.clear();
  sheet_.m_backupFolderPath.clear();
  // A backup of the same second is never overwritten.
  if (FileExists(backupFile) || FileExists(backupFolder)) return false;

  // The folder goes first: it is copied to Backup\<stem>, renamed to <stamp><stem>, and only then
  // removed from the repository. A failure deletes the partial copy and leaves the original where
  // it was.
  if (FileExists(sheet_.m_repositoryFolderPath)) {
    if (!CopyTree(sheet_.m_repositoryFolderPath, backup, cancel_) ||
        !RenameFolder(owner_, backup + stem, backupFolder)) {
      DeleteFolderTree(backup + stem);
      return false;
    }
    sheet_.m_backupFolderPath = backupFolder;
    DeleteFolderTree(sheet_.m_repositoryFolderPath);
  }
  if (FileExists(sheet_.m_repositoryFilePath)) {
    // Backup may already exist from the folder step. If the file step fails, Restore puts back the
    // folder moved above.
    if (tolmira::fs::make_directories(backup) != ERROR_SUCCESS ||
        !CopyFile(sheet_.m_repositoryFilePath, backupFile, cancel_)) {
      Restore();
      return false;
    }
    sheet_.m_backupFilePath = backupFile;
    DeleteFile(sheet_.m_repositoryFilePath);
  }
  return true;
}

PackageCopyResult CPackageCopy::CopyIn() {
  const std::wstring& sourceFile = sheet_.PackageFilePath();
  const std::wstring sourceFolder = WithoutExtension(sourceFile);
  const std::wstring targetFile = sheet_.m_repositoryPath + PackageFileName(sourceFile);
  sheet_.m_repositoryFilePath = targetFile;
  // The folder must sit beside the file under the same name minus its extension; otherwise nothing
  // is copied.
  if (!FileExists(sourceFolder)) return PackageCopyResult::missingFolder;
  if (!CopyTree(sourceFolder, sheet_.m_repositoryPath, cancel_)) {
    // Cancel is read right after the failure to tell a user stop from an error; CleanUp then
    // removes whatever was partly copied.
    const bool aborted = cancel_.load();
    CleanUp();
    return aborted ? PackageCopyResult::canceled : PackageCopyResult::failed;
  }
  // Clears the read-only attribute on everything copied into the folder, as ClearReadOnly does
  // below for the file.
  CWinEx(owner_, kProductName).MaskAttributesInTree(WithoutExtension(targetFile), ~FILE_ATTRIBUTE_READONLY);
  if (!CopyFile(sourceFile, targetFile, cancel_)) {
    const bool aborted = cancel_.load();
    CleanUp();
    return aborted ? PackageCopyResult::canceled : PackageCopyResult::failed;
  }
  ClearReadOnly(targetFile);
  return PackageCopyResult::copied;
}

void CPackageCopy::CleanUp() {
  const std::wstring& targetFile = sheet_.m_repositoryFilePath;
  DeleteFile(targetFile);
  const std::wstring targetFolder = WithoutExtension(targetFile);
  // The folder is deleted only when it is strictly longer than the repository path and starts with
  // it. An empty file path gives an empty folder, which is skipped, so the repository itself is
  // never deleted here.
  if (targetFolder.size() > sheet_.m_repositoryPath.size() && targetFolder.starts_with(sheet_.m_repositoryPath)) {
    DeleteFolderTree(targetFolder);
  }
}

// Puts the folder back first and then the file, each only if BackUp recorded it. With neither
// recorded, it does nothing and returns true. It returns false at the first failure, leaving that
// backup and any later one in place.
bool CPackageCopy::Restore() {
  // A restore runs to its end, whatever the user cancelled before.
  const std::atomic<bool> never{false};
  const std::wstring& repository = sheet_.m_repositoryPath;
  if (!sheet_.m_backupFolderPath.empty()) {
    // The backup folder's last component, <stamp><stem>, is the name its copy gets inside the
    // repository before it is renamed back.
    const std::wstring stampedStem = PackageFileName(sheet_.m_backupFolderPath);
    if (!CopyTree(sheet_.m_backupFolderPath, repository, never) ||
        !RenameFolder(owner_, repository + stampedStem, sheet_.m_repositoryFolderPath)) {
      return false;
    }
    DeleteFolderTree(sheet_.m_backupFolderPath);
  }
  if (!sheet_.m_backupFilePath.empty()) {
    if (!CopyFile(sheet_.m_backupFilePath, sheet_.m_repositoryFilePath, never)) return false;
    DeleteFile(sheet_.m_backupFilePath);
  }
  return true;
}

}  // namespace quillane
