#pragma once
// The package synchronisations found necessary, by repository name, until the
// administrator asks for the copy. One container lives in the process at a
// time; the software distribution wizard owns it.
#include <map>
#include <set>
#include <string>

#include "console/sync/InstanceLimits.h"
#include "console/sync/SyncObject.h"

// What Retry answers when nothing is pending under the name.
inline constexpr int kSyncNothingPending = -1;

class PackageSyncContainer : public Singleton<PackageSyncContainer> {
 public:
  PackageSyncContainer() = default;
  ~PackageSyncContainer() override = default;
  PackageSyncContainer(const PackageSyncContainer&) = delete;
  PackageSyncContainer& operator=(const PackageSyncContainer&) = delete;

  // Compares the package in both repositories (with message pumping on). A
  // result other than 0 and 100 keeps the synchronisation under `name` for
  // Retry; any result drops what an earlier check kept under that name.
  int Sync(const wchar_t* name, const wchar_t* source_path, const wchar_t* source_user,
           const wchar_t* source_password, const wchar_t* destination_path, const wchar_t* destination_user,
           const wchar_t* destination_password, const wchar_t* package_name, SyncProgressCallback callback,
           void* context, int mode);

  // Runs the copy kept under `name` once and forgets it: the copy's result,
  // or kSyncNothingPending when nothing is kept or that copy is running.
  int Retry(const wchar_t* name);

  bool IsPending(const std::wstring& name) const { return m_pending.contains(name); }

 private:
  std::map<std::wstring, SyncObject> m_pending;
  std::set<std::wstring> m_running;
};
