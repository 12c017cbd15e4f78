#pragma once
// The names of the console's notifications, for tracing what the console
// sends a snap-in.
#include <string>

#include "platform/mmc/mmc.h"

namespace tolmira::mmc::console {

// "MMCN_EXPAND" and so on; a number in hexadecimal for an unknown one.
std::string notification_name(MMC_NOTIFY_TYPE event);

}  // namespace tolmira::mmc::console
