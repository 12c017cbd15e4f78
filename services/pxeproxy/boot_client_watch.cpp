/*
 * Forwards each query to a BootClientWatching shared with the thread's body, so that state
 * outlives this object if the thread ends later than it after a stop. NewWatcherName builds a
 * fresh watcher name.
 */
#include "services/pxeproxy/boot_client_watch.h"

#include <random>
#include <utility>

#include "platform/net/local_address.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "services/pxeproxy/boot_client_watching.h"

// The body holds its own copy of the shared pointer, while the stop callback uses this; watching_
// is declared before thread_, so it is made first.
BootClientWatch::BootClientWatch(ProxyDatabase& database, std::wstring watcher)
    : watching_(std::make_shared<BootClientWatching>(database, std::move(watcher))),
      thread_(
          watching_->calls(), [watching = watching_] { watching->Run(); }, [this] { watching_->Stop(); },
          L"The watch of the clients' boot state ends by itself: a database call holds it") {}

BootClientWatch::~BootClientWatch() = default;

bool BootClientWatch::WaitFirstReading(std::chrono::milliseconds limit) { return watching_->WaitFirstReading(limit); }

void BootClientWatch::Stop() { watching_->Stop(); }

bool BootClientWatch::AwaitLookAfter(Clock::time_point arrival, Clock::time_point deadline) {
  return watching_->AwaitLookAfter(arrival, deadline);
}

bool BootClientWatch::HoldsChangesBefore(Clock::time_point arrival) { return watching_->HoldsChangesBefore(arrival); }

const BootClients& BootClientWatch::clients() const { return watching_->clients(); }

const std::wstring& BootClientWatch::watcher() const { return watching_->watcher(); }

std::wstring NewWatcherName() {
  std::random_device random;
  const unsigned high = random();
  const unsigned low = random();
  // Two random values are written as eight hex digits each: for example, 42 and 255 give
  // "host/0000002A000000FF". "localhost" stands in when the host name is unknown.
  return tolmira::text::format(L"%s/%08X%08X",
                               tolmira::text::widen(tolmira::net::local_host_name().value_or("localhost")), high, low);
}
