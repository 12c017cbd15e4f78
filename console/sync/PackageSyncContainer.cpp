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
  // A check belongs to the package it checked: it replaces whatever an
  // earlier check kept under the name, so that a later Retry never copies a
  // package the administrator has since left.
  m_pending.erase(sync.m_name);
  if (result != kSyncIdentical && result != kSyncCancelled) m_pending.emplace(sync.m_name, sync);
  return result;
}

int PackageSyncContainer::Retry(const wchar_t* name) {
  const std::wstring key = name ? name : L"";
  auto found = m_pending.find(key);
  if (found == m_pending.end()) return kSyncNothingPending;
  // The copy pumps messages, and a message may call Retry or check again:
  // the entry goes before the copy runs, on a copy of its own.
  SyncObject sync = found->second;
  m_pending.erase(found);
  if (m_running.contains(key)) return kSyncNothingPending;
  m_running.insert(key);
  const int result = sync.Copy();
  m_running.erase(key);
  return result;
}
