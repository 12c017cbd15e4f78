// The customised copy of a configurable image: the package's script and
// folder copied in the MASTER repository under a name no file and no
// package has, and removed again when the wizard no longer needs it. A copy
// never leaves the repository and never replaces anything there.
#include <filesystem>

#include "console/controls/ConsoleStrings.h"
#include "console/controls/MessageBoxes.h"
#include "console/distribution/ImageRegistry.h"
#include "console/distribution/SheetSWDistWiz.h"
#include "console/util/files/FolderTree.h"
#include "console/util/files/UniqueFileName.h"
#include "console/util/system/WinEx.h"
#include "console/util/text/ErrorText.h"
#include "console/util/text/NameChecks.h"
#include "platform/fs/files/file_copy.h"
#include "platform/fs/files/file_ops.h"
#include "platform/fs/files/find_files.h"
#include "platform/text/format.h"

namespace quillane::distribution {
namespace {

constexpr const wchar_t* kSourceMissingText = L"The source script file (%s) or folder (%s) does not exist.";
constexpr const wchar_t* kFolderCanceledText =
    L"Could not create the temporary script folder (%s) to handle the exceptions for this package: the operation "
    L"was canceled.";
constexpr const wchar_t* kFolderFailedText =
    L"Could not create the temporary script folder (%s) to handle the exceptions for this package.";
constexpr const wchar_t* kScriptFailedText =
    L"Could not create the temporary script (%s) to handle the exceptions for this package: %s";
constexpr const wchar_t* kScriptExtension = L".scr";
constexpr const wchar_t* kPackageExtension = L".tsp";

std::wstring WithBackslash(std::wstring path) {
  AddTrailingBackslash(path);
  return path;
}

}  // namespace

bool CSheetSWDistWiz::PrepareImageCopy(std::wstring& copyScript, bool& reported) {
  // Cleared first, so every false return below says whether a box was shown.
  reported = false;
  if (m_bImageCopyMade) {
    // Reuses the copy from an earlier call without checking that its files still exist.
    copyScript = m_imageScriptPath;
    return true;
  }
  const std::wstring source = GetPackageScriptPath();
  const std::wstring stem = GetFileNamePart(source, false);
  // The package's folder and script name must keep the copy in the
  // repository.
  if (source.empty() || !IsPlainName(stem) || !IsPlainName(GetPackageBaseName())) return false;
  const std::wstring master = WithBackslash(GetMasterPath());
  const std::wstring name = FreeImageCopyName(master, stem, reported);
  if (name.empty()) return false;
  // The free name has no extension. The script gets .scr here, and CopyImagePackage takes the
  // folder name from this script path.
  m_imageScriptPath = master + name + kScriptExtension;
  if (!CopyImagePackage(source, m_imageScriptPath)) {
    reported = true;
    return false;
  }
  // Set only after the whole copy succeeded, so a failed copy is tried again on the next call and
  // DeleteImageCopy ignores it.
  m_bImageCopyMade = true;
  copyScript = m_imageScriptPath;
  return true;
}

std::wstring CSheetSWDistWiz::FreeImageCopyName(const std::wstring& master, const std::wstring& stem,
                                                bool& reported) {
  IDatabaseComponent* database = Database();
  if (database == nullptr) return {};
  // The counter starts from TimeStampCounter and goes up by one per try. MakeUniqueFileName
  // receives its address, and an empty result gives up with reported still false.
  for (DWORD counter = TimeStampCounter();; ++counter) {
    if (MakeUniqueFileName(master, L"scr", std::wstring_view(L"tsp"), &counter, true).empty()) return {};
    const std::wstring name = stem + std::to_wstring(counter);
    const std::wstring path = master + name;
    // A name is skipped when the bare path, the .scr file or the .tsp file already exists.
    if (FileExists(path) || FileExists(path + kScriptExtension) || FileExists(path + kPackageExtension)) continue;
    bool exists = false;
    // The loop ends only with a name no package has or with a failure. A database error shows the
    // database's own text.
    if (!database->PackageExists(m_hDatabase, &name, &exists)) {
      MsgBoxText(*database->GetLastErrorText(), this, kBoxWarning);
      reported = true;
      return {};
    }
    if (!exists) return name;
  }
}

bool CSheetSWDistWiz::CopyImagePackage(const std::wstring& sourceScript, const std::wstring& copyScript) {
  const std::wstring master = WithBackslash(GetMasterPath());
  const std::wstring sourceFolder = master + GetFileNamePart(sourceScript, false);
  const std::wstring copyFolder = master + GetFileNamePart(copyScript, false);
  // Recorded before any check, so after a failure it names a folder that was either never made or
  // has been removed.
  m_imageFolderPath = copyFolder;
  if (!FileExists(sourceScript) || !FileExists(sourceFolder)) {
    MsgBoxText(tolmira::text::format(kSourceMissingText, sourceScript, sourceFolder), this, kBoxError);
    return false;
  }
  // A folder of the copy's name is never merged into.
  if (tolmira::fs::make_directory(copyFolder) != ERROR_SUCCESS) {
    MsgBoxText(tolmira::text::format(kFolderFailedText, copyFolder), this, kBoxError);
    return false;
  }
  CWinEx helper(this, LoadConsoleString(IDS_PRODUCT_NAME));
  // Processes pending window messages between entries so the image page's Cancel can set
  // m_bCancelCopy; a false return stops the tree copy.
  const auto keepCopying = [this](const std::filesystem::path&) {
    PumpWaitingMessages();
    return !m_bCancelCopy.load();
  };
  const auto entries = tolmira::fs::find_files(sourceFolder + L"\\*");
  // A listing that fails counts as a failed copy, but an empty source folder copies nothing and
  // succeeds.
  bool copied = static_cast<bool>(entries);
  for (std::size_t index = 0; copied && index < entries->size(); ++index) {
    // Each top-level entry of the source folder goes into the copy's folder, and the first failure
    // ends the loop.
    copied = helper.CopyFolderTree(this, sourceFolder + L"\\" + (*entries)[index].name, copyFolder, keepCopying);
  }
  if (!copied) {
    DeleteFolderTree(copyFolder);
    // Tells a cancel from a failure and clears the abort mark for the next copy.
    const wchar_t* text = helper.TestAndClearAborted() ? kFolderCanceledText : kFolderFailedText;
    MsgBoxText(tolmira::text::format(text, copyFolder), this, kBoxError);
    return false;
  }
  tolmira::fs::CopyOptions options;
  // The script is copied last with fail_if_exists set, so an existing script of that name is never
  // overwritten. It shares the cancel flag with the folder copy.
  options.fail_if_exists = true;
  options.cancel = &m_bCancelCopy;
  if (const LONG result = tolmira::fs::copy_with_progress(sourceScript, copyScript, options); result != ERROR_SUCCESS) {
    MsgBoxText(tolmira::text::format(kScriptFailedText, copyScript, GetErrorText(result)), this, kBoxError);
    // Removes the folder made above, so the repository keeps no half-made copy.
    DeleteFolderTree(copyFolder);
    return false;
  }
  return true;
}

void CSheetSWDistWiz::DeleteImageCopy() {
  // Leaves alone a copy that pending updates keep and a copy that was never made. Clearing the
  // flag makes a second call do nothing and lets PrepareImageCopy make a new copy.
  if (!m_bImageCopyMade || m_bImageCopyKept) return;
  tolmira::fs::delete_file(m_imageScriptPath);
  DeleteFolderTree(m_imageFolderPath);
  m_bImageCopyMade = false;
}

std::wstring CSheetSWDistWiz::GetImageCopyFolderName() const { return GetFileNamePart(m_imageFolderPath, true); }

}  // namespace quillane::distribution
