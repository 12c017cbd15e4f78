#pragma once
// The console program's web page: Qt WebEngine's view of the address.
#include <memory>

#include "platform/mmc/host/web_page.h"

namespace tolmira::mmc::host {

std::unique_ptr<WebPage> make_web_engine_page();

}  // namespace tolmira::mmc::host
