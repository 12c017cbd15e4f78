/*
 * Compares a package between a source and a destination repository and copies it across when the
 * two differ. Run stores the arguments with the passwords scrambled, connects any share paths and
 * calls Verify. Verify compares the package file (in package mode) and then its folder tree by
 * size and running CRC, listing file pairs and folders to create; it keeps these lists only when
 * something differs. Copy moves the destination aside under ".old", creates folders, copies every
 * pair, and then either deletes the backups or removes the partial copy and restores them.
 * Progress goes to a callback, whose nonzero answer cancels, and to an optional process-wide
 * message pump.
 */
#include "console/sync/SyncObject.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>

#include "common/backslashes.h"
#include "common/password_scrambler.h"
#include "console/sync/CRC32.h"
#include "console/sync/SyncPaths.h"
#include "platform/fs/errors.h"
#include "platform/fs/files/file_ops.h"
#include "platform/fs/files/find_files.h"
#include "platform/fs/paths/path_map.h"
#include "platform/net/share/share_connection.h"

namespace {

// Files are read 8192 bytes at a time, and progress is reported every 10 steps, that is every
// 81920 bytes.
constexpr std::size_t kStep = 8192;
constexpr int kStepsPerReport = 10;
// Appended to the destination names while Copy keeps their earlier contents as a backup.
constexpr wchar_t kBackupSuffix[] = L".old";

// Process-wide and set by SetSyncMessagePump. While it is null, no object pumps, whatever its
// m_pumpMessages says.
SyncMessagePump g_pump = nullptr;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens a path of the system's data; the Win32 code of the failure otherwise.
File OpenFile(const std::wstring& path, const char* mode, LONG& error) {
  // Turns the backslash path into a native one; when that fails, `error` receives the mapping's
  // code.
  auto native = tolmira::fs::map_path(path);
  if (!native) {
    error = native.error();
    return nullptr;
  }
  File file(std::fopen(native->c_str(), mode));
  error = file ? ERROR_SUCCESS : tolmira::fs::error_for_path(errno, *native);
  return file;
}

// Seeks to the end for the size, then rewinds so the caller reads from the start. Returns -1 when
// the seek fails.
long long FileSize(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  long long size = std::ftell(file);
  std::rewind(file);
  return size;
}

// The callback takes ints, so a 3 GB size is reported as 2147483647 and a negative one as 0.
int ClampToInt(long long value) {
  return static_cast<int>(std::clamp<long long>(value, 0, std::numeric_limits<int>::max()));
}

// Always joins with a backslash, matching the Windows-style paths that OpenFile maps.
std::wstring Join(const std::wstring& folder, const std::wstring& name) { return folder + L"\\" + name; }

// Connects the share of `path` when it is a share path; other paths need no
// connection.
LONG ConnectShare(const std::wstring& path, const std::wstring& user, const std::wstring& scrambled) {
  // An empty root means the path is not a share, so there is nothing to connect.
  std::wstring root = SyncShareRoot(path);
  if (root.empty()) return ERROR_SUCCESS;
  // Passwords are kept scrambled and unscrambled only here. If that fails, the call returns a
  // logon failure without trying the share.
  std::optional<std::wstring> password = UnscramblePasswordText(scrambled);
  if (!password) return ERROR_LOGON_FAILURE;
  LONG result = tolmira::net::add_share_connection(root, user, *password, 0);
  // Overwrites the plain password before the optional's storage is released.
  std::fill(password->begin(), password->end(), L'\0');
  return result;
}

}  // namespace

void SetSyncMessagePump(SyncMessagePump pump) { g_pump = pump; }

// Copies through the assignment operator, which copies the lists that Copy needs and resets
// m_cancelled, so a copy starts out uncancelled.
SyncObject::SyncObject(const SyncObject& other) { *this = other; }

SyncObject& SyncObject::operator=(const SyncObject& other) {
  if (this == &other) return *this;
  m_name = other.m_name;
  m_pumpMessages = other.m_pumpMessages;
  m_sourcePath = other.m_sourcePath;
  m_destinationPath = other.m_destinationPath;
  m_packageName = other.m_packageName;
  m_sourceUser = other.m_sourceUser;
  m_sourcePassword = other.m_sourcePassword;
  m_destinationUser = other.m_destinationUser;
  m_destinationPassword = other.m_destinationPassword;
  m_callback = other.m_callback;
  m_mode = other.m_mode;
  m_filePairs = other.m_filePairs;
  m_foldersToCreate = other.m_foldersToCreate;
  m_cancelled = false;
  m_context = other.m_context;
  return *this;
}

int SyncObject::Run(const wchar_t* source_path, const wchar_t* source_user, const wchar_t* source_password,
                    const wchar_t* destination_path, const wchar_t* destination_user,
                    const wchar_t* destination_password, const wchar_t* package_name,
                    SyncProgressCallback callback, void* context, int mode) {
  // Null arguments become empty strings.
  auto text = [](const wchar_t* s) { return std::wstring(s ? s : L""); };
  m_sourcePath = text(source_path);
  m_sourceUser = text(source_user);
  m_sourcePassword = ScramblePassword(text(source_password));
  m_destinationPath = text(destination_path);
  m_destinationUser = text(destination_user);
  m_destinationPassword = ScramblePassword(text(destination_password));
  m_packageName = text(package_name);
  m_callback = callback;
  m_context = context;
  m_mode = mode;
  m_cancelled = false;
  // A failed connection is answered as a cancel, which PackageSyncContainer::Sync does not keep
  // for Retry.
  if (Connect() != ERROR_SUCCESS) return kSyncCancelled;
  return Verify();
}

LONG SyncObject::Connect() {
  // Only package and folder modes are accepted.
  if (m_mode != kSyncModePackage && m_mode != kSyncModeFolder) return ERROR_INVALID_PARAMETER;
  // The package name is joined to both repository paths: it must not reach
  // outside them.
  if (!IsPlainEntryName(m_packageName)) return ERROR_INVALID_NAME;
  LONG result = ConnectShare(m_sourcePath, m_sourceUser, m_sourcePassword);
  if (result != ERROR_SUCCESS) return result;
  result = ConnectShare(m_destinationPath, m_destinationUser, m_destinationPassword);
  // When the destination fails, drops the source share connected just before it.
  if (result != ERROR_SUCCESS) {
    std::wstring source_root = SyncShareRoot(m_sourcePath);
    if (!source_root.empty()) tolmira::net::cancel_share_connection(source_root, true);
  }
  return result;
}

void SyncObject::ClearLists() {
  m_filePairs.clear();
  m_foldersToCreate.clear();
}

// The callback's nonzero answer sets m_cancelled, which stays set until Run or Copy resets it. The
// return value therefore also reports a cancel from an earlier call.
bool SyncObject::Report(const std::wstring& text, const std::wstring& file, long long done, long long total) {
  if (m_callback && m_callback(text.c_str(), file.c_str(), ClampToInt(done), ClampToInt(total), m_context) != 0)
    m_cancelled = true;
  return m_cancelled;
}

void SyncObject::PumpMessages() {
  if (m_pumpMessages && g_pump) g_pump();
}

// In package mode the package file is compared and listed first, and the tree comparison then
// moves to the names CutBeforeLastPoint makes from both paths. In folder mode the package path is
// itself the folder.
int SyncObject::Verify() {
  ClearLists();
  if (Report(m_name, L"verifying files", 0, 0)) return kSyncCancelled;
  PumpMessages();

  int result = kSyncIdentical;
  std::wstring source = Join(m_sourcePath, m_packageName);
  std::wstring destination = Join(m_destinationPath, m_packageName);
  if (m_mode == kSyncModePackage) {
    if (!CompareFile(source, destination)) result = kSyncDifferent;
    if (m_cancelled) return kSyncCancelled;
    m_filePairs.emplace_back(source, destination);
    source = CutBeforeLastPoint(source);
    destination = CutBeforeLastPoint(destination);
  }
  // Subfolders found below are put in front of these entries, and Copy creates folders from the
  // back of the list. The starting folders are therefore made first, and each parent before its
  // children.
  m_foldersToCreate = FolderAndParentsBelowRoot(destination);
  if (CompareTree(source, destination) == kSyncDifferent) result = kSyncDifferent;
  // Lists are kept only when something differs, so Copy after an identical result returns at once.
  if (result != kSyncDifferent) ClearLists();
  return m_cancelled ? kSyncCancelled : result;
}

// A source folder that cannot be listed counts as different. Directories whose name starts with
// '.' are skipped, but such files are not. Every file is listed as a pair, even when it matches,
// so a copy rewrites the whole tree.
int SyncObject::CompareTree(const std::wstring& source_folder, const std::wstring& destination_folder) {
  std::wstring source = WithTrailingBackslash(source_folder);
  std::wstring destination = WithTrailingBackslash(destination_folder);
  auto entries = tolmira::fs::find_files(source + L"*.*");
  if (!entries) return kSyncDifferent;
  int result = kSyncIdentical;
  for (const tolmira::fs::DirEntry& entry : *entries) {
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (entry.name.starts_with(L'.')) continue;
      // The parent is inserted before its recursion adds children in front of it, so children
      // precede parents in the list.
      m_foldersToCreate.insert(m_foldersToCreate.begin(), destination + entry.name);
      if (CompareTree(source + entry.name, destination + entry.name) == kSyncDifferent) result = kSyncDifferent;
      if (m_cancelled) return kSyncCancelled;
      continue;
    }
    if (!CompareFile(source + entry.name, destination + entry.name)) result = kSyncDifferent;
    if (m_cancelled) return kSyncCancelled;
    m_filePairs.emplace_back(source + entry.name, destination + entry.name);
  }
  return result;
}

// Answers false when either file cannot be opened, the size is unknown or unequal, the block
// counts differ, the running CRCs part, or a read fails. Comparison stops at the first block where
// the CRCs differ.
bool SyncObject::CompareFile(const std::wstring& source, const std::wstring& destination) {
  LONG error = ERROR_SUCCESS;
  File source_file = OpenFile(source, "rb", error);
  File destination_file = OpenFile(destination, "rb", error);
  if (!source_file || !destination_file) return false;
  long long size = FileSize(source_file.get());
  if (size < 0 || size != FileSize(destination_file.get())) return false;

  const std::wstring text = L"verifying - " + m_name;
  CRC32 source_crc;
  CRC32 destination_crc;
  std::uint8_t source_block[kStep];
  std::uint8_t destination_block[kStep];
  long long done = 0;
  bool same = true;
  for (int step = 1;; ++step) {
    std::size_t source_count = std::fread(source_block, 1, kStep, source_file.get());
    std::size_t destination_count = std::fread(destination_block, 1, kStep, destination_file.get());
    if (source_count != destination_count) {
      same = false;
      break;
    }
    // Both files end on the same step.
    if (source_count == 0) break;
    done += static_cast<long long>(source_count);
    if (source_crc.Update(source_block, static_cast<std::uint32_t>(source_count)) !=
        destination_crc.Update(destination_block, static_cast<std::uint32_t>(destination_count))) {
      same = false;
      break;
    }
    // On a cancel it returns the `same` found so far. Callers see m_cancelled and answer
    // kSyncCancelled.
    if (step % kStepsPerReport == 0 && Report(text, source, done, size)) return same;
    PumpMessages();
  }
  if (std::ferror(source_file.get()) || std::ferror(destination_file.get())) same = false;
  // A final report, so progress ends on the bytes actually compared.
  Report(text, source, done, size);
  return same;
}

std::wstring SyncObject::DestinationPackage() const { return Join(m_destinationPath, m_packageName); }

// In package mode the folder is the package path cut by CutBeforeLastPoint; in folder mode it is
// the package path itself.
std::wstring SyncObject::DestinationFolder() const {
  return m_mode == kSyncModePackage ? CutBeforeLastPoint(DestinationPackage()) : DestinationPackage();
}

int SyncObject::Copy() {
  // Nothing listed means nothing to copy, and the destination is left untouched.
  if (m_filePairs.empty()) return kSyncIdentical;
  // A failed connection returns its Win32 code rather than a sync result.
  if (LONG connected = Connect(); connected != ERROR_SUCCESS) return connected;
  m_cancelled = false;
  // Backing up comes first, so in package mode the folder is moved aside and rebuilt from the
  // listed pairs.
  BackUp();
  for (auto folder = m_foldersToCreate.rbegin(); folder != m_foldersToCreate.rend(); ++folder)
    tolmira::fs::make_directory(*folder);
  LONG failure = ERROR_SUCCESS;
  for (const auto& [source, destination] : m_filePairs) {
    failure = CopyOneFile(source, destination);
    if (failure != ERROR_SUCCESS || m_cancelled) break;
  }
  // On success, RemovePackage(false) deletes the ".old" backups, keeping the new copy.
  if (failure == ERROR_SUCCESS && !m_cancelled) {
    RemovePackage(false);
    return kSyncIdentical;
  }
  // After a failure or a cancel, the partial copy is deleted and the backups are moved back.
  Restore();
  return failure;
}

LONG SyncObject::CopyOneFile(const std::wstring& source, const std::wstring& destination) {
  // The destination's parent folders are made first, in case the folder list missed one.
  std::size_t cut = destination.find_last_of(L"\\/");
  if (cut != std::wstring::npos) tolmira::fs::make_directories(destination.substr(0, cut));
  LONG error = ERROR_SUCCESS;
  File input = OpenFile(source, "rb", error);
  if (!input) return error;
  // "wb+" truncates an existing destination.
  File output = OpenFile(destination, "wb+", error);
  if (!output) return error;
  long long size = FileSize(input.get());
  std::uint8_t block[kStep];
  long long done = 0;
  LONG result = ERROR_SUCCESS;
  for (int step = 1;; ++step) {
    std::size_t count = std::fread(block, 1, kStep, input.get());
    // fread returns 0 both at the end and on an error; ferror tells them apart.
    if (count == 0) {
      if (std::ferror(input.get())) result = tolmira::fs::error_from_errno(errno);
      break;
    }
    if (std::fwrite(block, 1, count, output.get()) != count) {
      result = tolmira::fs::error_from_errno(errno);
      break;
    }
    done += static_cast<long long>(count);
    // A cancel stops the loop but does not change `result`; Copy sees it through m_cancelled.
    if (step % kStepsPerReport == 0) {
      bool stop = Report(m_name, source, done, size);
      PumpMessages();
      if (stop) break;
    }
  }
  input.reset();
  // Closing explicitly catches a failed final flush, which is reported only when no earlier error
  // was recorded.
  if (std::fclose(output.release()) != 0 && result == ERROR_SUCCESS) result = tolmira::fs::error_from_errno(errno);
  Report(m_name, source, done, size);
  PumpMessages();
  return result;
}

// In folder mode, DestinationPackage is the folder itself, so the single move covers it.
void SyncObject::BackUp() {
  std::wstring package = DestinationPackage();
  tolmira::fs::move_file(package, package + kBackupSuffix, false);
  if (m_mode == kSyncModePackage) {
    std::wstring folder = DestinationFolder();
    tolmira::fs::move_file(folder, folder + kBackupSuffix, false);
  }
}

// Files are appended, and each subfolder is put in front of the list before its own subfolders, so
// deeper folders come before their parents and can be removed in list order.
void SyncObject::ListTree(const std::wstring& folder, std::vector<std::wstring>& files,
                          std::vector<std::wstring>& folders) {
  std::wstring prefix = WithTrailingBackslash(folder);
  auto entries = tolmira::fs::find_files(prefix + L"*.*");
  if (!entries) return;
  for (const tolmira::fs::DirEntry& entry : *entries) {
    if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      files.push_back(prefix + entry.name);
    } else if (!entry.name.starts_with(L'.')) {
      folders.insert(folders.begin(), prefix + entry.name);
      ListTree(prefix + entry.name, files, folders);
    }
  }
}

// With keep_backups true it deletes the live package and folder, leaving the ".old" ones; with
// false it deletes the ".old" ones. The folder itself is added last, so it is removed after its
// contents.
void SyncObject::RemovePackage(bool keep_backups) {
  std::wstring package = DestinationPackage();
  std::wstring folder = DestinationFolder();
  if (!keep_backups) {
    package += kBackupSuffix;
    folder += kBackupSuffix;
  }
  std::vector<std::wstring> files;
  std::vector<std::wstring> folders;
  ListTree(folder, files, folders);
  folders.push_back(folder);
  for (const std::wstring& file : files) tolmira::fs::delete_file(file);
  for (const std::wstring& sub : folders) tolmira::fs::remove_directory(sub);
  tolmira::fs::delete_file(package);
}

// Clears whatever was partly copied before moving the backups back under their original names.
void SyncObject::Restore() {
  RemovePackage(true);
  std::wstring package = DestinationPackage();
  tolmira::fs::move_file(package + kBackupSuffix, package, false);
  if (m_mode == kSyncModePackage) {
    std::wstring folder = DestinationFolder();
    tolmira::fs::move_file(folder + kBackupSuffix, folder, false);
  }
}
