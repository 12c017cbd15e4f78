#include "services/pxeproxy/database_hand_off.h"

#include <utility>

DatabaseHandOff::DatabaseHandOff(std::size_t lanes, std::size_t capacity, Clock::duration patience,
                                 std::atomic<std::uint64_t>& shed, Serve serve)
    : serve_(std::move(serve)),
      clients_([lanes] {
        std::vector<std::unique_ptr<Clients>> clients;
        for (std::size_t lane = 0; lane < lanes; ++lane) clients.push_back(std::make_unique<Clients>());
        return clients;
      }()),
      lanes_(lanes, capacity, patience, shed,
             [this](RequestLanes& self, std::size_t lane, std::span<const ReceivedRequest> batch) {
               ServeBatch(self, lane, batch);
             }) {}

DatabaseHandOff::Clients& DatabaseHandOff::ClientsOf(const MacKey& key) const {
  return *clients_[lanes_.LaneOf(MacKeyHash{}(key))];
}

bool DatabaseHandOff::Holds(const ReceivedRequest& request) const {
  const MacKey key = MacKeyOfDatagram(request.datagram());
  const Clients& clients = ClientsOf(key);
  const std::lock_guard lock(clients.mutex);
  return clients.handedOver.contains(key);
}

bool DatabaseHandOff::HandOver(const ReceivedRequest& request) {
  const MacKey key = MacKeyOfDatagram(request.datagram());
  {
    // Counted before it is posted: the database lane may serve it at once.
    Clients& clients = ClientsOf(key);
    const std::lock_guard lock(clients.mutex);
    ++clients.handedOver[key];
  }
  if (lanes_.Post(MacKeyHash{}(key), request)) return true;
  Release(key);
  return false;
}

void DatabaseHandOff::Release(const MacKey& key) {
  Clients& clients = ClientsOf(key);
  const std::lock_guard lock(clients.mutex);
  const auto client = clients.handedOver.find(key);
  if (client != clients.handedOver.end() && --client->second == 0) clients.handedOver.erase(client);
}

void DatabaseHandOff::ServeBatch(RequestLanes& lanes, std::size_t lane, std::span<const ReceivedRequest> batch) {
  for (const ReceivedRequest& request : batch) {
    if (lanes.InTime(request)) serve_(lane, request);
    // Only now may the client's next requests be served from memory: this
    // one has been answered (or dropped).
    Release(MacKeyOfDatagram(request.datagram()));
  }
}
