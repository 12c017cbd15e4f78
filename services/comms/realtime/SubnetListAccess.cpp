// The service's subnet list: rebuilt from table SUBNET, read as the
// broadcast list.
#include <mutex>
#include <string>
#include <vector>

#include "platform/text/bounded_copy.h"
#include "services/comms/ComServiceState.h"
#include "services/comms/realtime/DiscoveryPass.h"
#include "services/common/service_log.h"
#include "services/dbif/Vosk.h"

namespace {
// What an empty list hands out.
const wchar_t* const kEmptyArray[] = {nullptr};
}  // namespace

bool RebuildSubnetList(long db) {
  SubnetListHolder& holder = ServiceSubnetList();
  {
    // The list is emptied first, so a failed count leaves it empty rather than stale.
    std::lock_guard<std::mutex> guard(holder.lock);
    holder.list.Clear();
  }
  // The database is read outside the lock; readers see an empty list until the adds below.
  const int count = DB_NumofSubnet(db);
  if (count == -1) {
    LogMessage(LogLevel::warning, L"Unable to get subnet count from DB: %s", DB_GetLastError());
    return false;
  }
  LogMessage(LogLevel::status, L"Count of subnets in database: %d", count);
  std::vector<std::wstring> subnets;
  for (int index = 0; index < count; ++index) {
    // Room for 15 characters and a terminator; field_view stops at the terminator.
    wchar_t subnet[16] = {};
    DB_GetSubnet(db, index, subnet);
    subnets.emplace_back(tolmira::text::field_view(subnet));
  }
  std::lock_guard<std::mutex> guard(holder.lock);
  // The adds, FreeArray and GetArray all run under one lock, so no reader takes the array between
  // the new entries and the new array.
  for (const std::wstring& subnet : subnets) holder.list.Add(subnet);
  holder.list.FreeArray();
  holder.list.GetArray();
  return true;
}

const wchar_t* const* GetSubnetArray() {
  SubnetListHolder& holder = ServiceSubnetList();
  std::lock_guard<std::mutex> guard(holder.lock);
  const wchar_t* const* array = holder.list.GetArray();
  // A null array is replaced by kEmptyArray, so callers can always walk until they reach a null
  // entry.
  return array != nullptr ? array : kEmptyArray;
}

std::vector<std::wstring> CopySubnetList() {
  SubnetListHolder& holder = ServiceSubnetList();
  std::lock_guard<std::mutex> guard(holder.lock);
  std::vector<std::wstring> subnets;
  const wchar_t* const* array = holder.list.GetArray();
  // The texts are copied under the lock, so the result stays valid after a later rebuild.
  for (; array != nullptr && *array != nullptr; ++array) subnets.emplace_back(*array);
  return subnets;
}
