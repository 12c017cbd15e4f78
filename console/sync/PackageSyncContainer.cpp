#include "console/sync/PackageSyncContainer.h"

int PackageSyncContainer::Sync(const wchar_t* name, const wchar_t* source_path, const wchar_t* source_user,
                               const wchar_t* source_password, const wchar_t* destination_path,
                               const wchar_t* destination_user, const wchar_t* destination_password,
                               const wchar_t* package_name, SyncProgressCallback callback, void* context,
                               int mode) {
  SyncObject sync;
  sync.m_name = name ? name : L"";
  sync.m_pumpMessages = true;
  int result = sync.Run(source_path, source_user, source_password, destination_path, destination_user,
                        destination_password, package_name, callback, context, mode);
  if (result != kSyncIdentical && result != kSyncCancelled) m_pending.emplace(sync.m_name, sync);
  return result;
}

int PackageSyncContainer::Retry(const wchar_t* name) {
  const std::wstring key = name ? name : L"";
  auto found = m_pending.find(key);
  if (found == m_pending.end()) return kSyncNothingPending;
  int result = kSyncNothingPending;
  if (!m_running.contains(key)) {
    // The copy pumps messages, and a message may call Retry again: work on a
    // copy so that the entry may go meanwhile.
    SyncObject sync = found->second;
    m_running.insert(key);
    result = sync.Copy();
    m_running.erase(key);
  }
  m_pending.erase(key);
  return result;
}
