#pragma once
// The synchronisation of one software package between the MASTER repository
// and a remote repository: Run connects both shares and compares the two
// copies file by file with CRC-32, remembering what must be copied; Copy later
// copies it, keeping the old destination copy as ".old" until the copy has
// succeeded and putting it back when it fails or is cancelled.
//
// Results: 0 identical or done, 1 different, 100 cancelled or the shares could
// not be connected, any other value a Win32 error code.
#include <string>
#include <utility>
#include <vector>

#include "platform/base/win_types.h"

// Progress: text (the name, or "verifying - " and the name while comparing),
// the file, bytes done, bytes in total, the caller's context. Non-zero asks
// the work to stop.
using SyncProgressCallback = int (*)(const wchar_t* text, const wchar_t* file, int done, int total,
                                     void* context);

// Handles the user-interface messages that are waiting (at most ten); set by
// the program that owns the thread's message loop.
using SyncMessagePump = void (*)();
void SetSyncMessagePump(SyncMessagePump pump);

inline constexpr int kSyncIdentical = 0;
inline constexpr int kSyncDifferent = 1;
inline constexpr int kSyncCancelled = 100;
inline constexpr int kSyncModePackage = 0;
inline constexpr int kSyncModeFolder = 2;

class SyncObject {
 public:
  SyncObject() = default;
  virtual ~SyncObject() = default;
  // A copy takes everything but the cancelled flag.
  SyncObject(const SyncObject& other);
  SyncObject& operator=(const SyncObject& other);

  // Passwords are given in clear; they are kept scrambled and unscrambled only
  // to connect. Null strings count as empty.
  int Run(const wchar_t* source_path, const wchar_t* source_user, const wchar_t* source_password,
          const wchar_t* destination_path, const wchar_t* destination_user,
          const wchar_t* destination_password, const wchar_t* package_name, SyncProgressCallback callback,
          void* context, int mode);
  int Copy();

  std::wstring m_name;
  bool m_pumpMessages = false;

  const std::vector<std::pair<std::wstring, std::wstring>>& FilePairs() const { return m_filePairs; }
  const std::vector<std::wstring>& FoldersToCreate() const { return m_foldersToCreate; }
  bool Cancelled() const { return m_cancelled; }

 private:
  LONG Connect();
  int Verify();
  int CompareTree(const std::wstring& source, const std::wstring& destination);
  bool CompareFile(const std::wstring& source, const std::wstring& destination);
  LONG CopyOneFile(const std::wstring& source, const std::wstring& destination);
  void BackUp();
  void RemovePackage(bool keep_backups);
  void ListTree(const std::wstring& folder, std::vector<std::wstring>& files, std::vector<std::wstring>& folders);
  void Restore();
  void PumpMessages();
  bool Report(const std::wstring& text, const std::wstring& file, long long done, long long total);
  void ClearLists();
  std::wstring DestinationPackage() const;
  std::wstring DestinationFolder() const;

  std::wstring m_sourcePath;
  std::wstring m_destinationPath;
  std::wstring m_packageName;
  std::wstring m_sourceUser;
  std::wstring m_sourcePassword;  // scrambled
  std::wstring m_destinationUser;
  std::wstring m_destinationPassword;  // scrambled
  SyncProgressCallback m_callback = nullptr;
  int m_mode = kSyncModePackage;
  std::vector<std::pair<std::wstring, std::wstring>> m_filePairs;
  std::vector<std::wstring> m_foldersToCreate;
  bool m_cancelled = false;
  void* m_context = nullptr;
};
