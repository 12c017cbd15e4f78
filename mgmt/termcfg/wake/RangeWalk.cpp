/*
 * Sends to each address of the ranges through ForEachAddress. WSAEADDRNOTAVAIL is treated like
 * success, so one unusable address does not stop the wake-up; any other nonzero code ends the walk
 * and is returned.
 */
#include "mgmt/termcfg/wake/RangeWalk.h"

#include <thread>

#include "platform/base/win_types.h"

int WalkRanges(const std::vector<AddressRange>& ranges, const std::function<int(std::uint32_t)>& send,
               std::chrono::milliseconds pause) {
  int failure = 0;
  for (const AddressRange& range : ranges) {
    const bool completed = ForEachAddress(range, [&](std::uint32_t address) {
      const int code = send(address);
      if (code != 0 && code != WSAEADDRNOTAVAIL) {
        failure = code;
        return false;
      }
      std::this_thread::sleep_for(pause);
      return true;
    });
    // failure is set only in the lambda that returned false, so it holds the ending code here.
    if (!completed) return failure;
  }
  return 0;
}
