#include "testing/termsim/simulator.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/snmp/trap.h"
#include "testing/termsim/wire/datagrams.h"

namespace tolmira::termsim {

namespace {

constexpr int kPortAttempts = 5;

std::optional<snmp::PduType> request_type(int command) {
  switch (command) {
    case SNMP_MSG_GET:
      return snmp::PduType::Get;
    case SNMP_MSG_GETNEXT:
      return snmp::PduType::GetNext;
    case SNMP_MSG_SET:
      return snmp::PduType::Set;
    default:
      return std::nullopt;  // traps, responses: not for an agent
  }
}

std::uint16_t bound_port(std::optional<std::uint16_t>& chosen, std::uint16_t port) {
  if (!chosen) chosen = port;
  return *chosen;
}

}  // namespace

Simulator::Simulator(SimOptions options)
    : options_(std::move(options)), config_([&] {
        if (!std::ifstream(options_.mgtIni)) throw std::runtime_error("cannot read " + options_.mgtIni.string());
        return MgtConfig(options_.mgtIni);
      }()) {
  if (options_.trapDelay < kMinimumTrapDelay) options_.trapDelay = kMinimumTrapDelay;
  Communities zq = options_.communities;
  if (const auto community = config_.zq_community()) zq = {*community, *community};
  for (const UnitSetup& setup : options_.units) {
    units_.push_back(std::make_unique<Unit>(setup, config_, setup.model == "ZR5500" ? zq : options_.communities));
    units_.back()->set_default_trap_host(options_.trapHost);
  }
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) throw std::runtime_error("cannot create the wake-up event");
  open_endpoints();
}

Simulator::~Simulator() {
  stop();
  if (wake_fd_ >= 0) close(wake_fd_);
}

void Simulator::open_endpoints() {
  const bool free_ports = options_.snmpPort == 0 || options_.probePort == std::optional<std::uint16_t>(0) ||
                          options_.wolPort == std::optional<std::uint16_t>(0);
  // A port chosen free on the first address may be taken on another: then
  // everything is opened again on new ports.
  for (int attempt = 1;; ++attempt) {
    const std::string failure = try_open_endpoints();
    if (failure.empty()) return;
    endpoints_.clear();
    broadcast_probe_.reset();
    broadcast_wol_.reset();
    if (!free_ports || attempt == kPortAttempts) throw std::runtime_error(failure);
  }
}

std::string Simulator::try_open_endpoints() {
  std::optional<std::uint16_t> snmp_port;
  std::optional<std::uint16_t> probe_port;
  std::optional<std::uint16_t> wol_port;
  if (options_.snmpPort != 0) snmp_port = options_.snmpPort;
  const std::uint16_t probe_wanted = options_.probePort.value_or(config_.probe_port());
  const std::uint16_t wol_wanted = options_.wolPort.value_or(config_.wol_port());
  if (probe_wanted != 0) probe_port = probe_wanted;
  if (wol_wanted != 0) wol_port = wol_wanted;

  endpoints_.resize(units_.size());
  for (std::size_t i = 0; i < units_.size(); ++i) {
    Unit* unit = units_[i].get();
    const std::string& address = unit->setup().address;
    Endpoints& endpoints = endpoints_[i];  // endpoints_ keeps its size from here on
    endpoints.snmp = snmp::netsnmp::ServerSession::open(
        address, snmp_port.value_or(0), [this, unit, &endpoints](netsnmp_pdu& request) {
          answer(*unit, *endpoints.snmp, request);
        });
    if (!endpoints.snmp) return "cannot serve SNMP on " + address;
    bound_port(snmp_port, endpoints.snmp->port());
    endpoints.probe = UdpSocket::bind(address, probe_port.value_or(0));
    if (!endpoints.probe) return "cannot receive discovery probes on " + address;
    bound_port(probe_port, endpoints.probe->port());
    endpoints.wol = UdpSocket::bind(address, wol_port.value_or(0));
    if (!endpoints.wol) return "cannot receive wake-up packets on " + address;
    bound_port(wol_port, endpoints.wol->port());
  }
  snmp_port_ = snmp_port.value_or(0);
  probe_port_ = probe_port.value_or(0);
  wol_port_ = wol_port.value_or(0);
  if (!options_.broadcast.empty()) {
    broadcast_probe_ = UdpSocket::bind(options_.broadcast, probe_port_);
    broadcast_wol_ = UdpSocket::bind(options_.broadcast, wol_port_);
    if (!broadcast_probe_ || !broadcast_wol_) return "cannot receive on the broadcast address " + options_.broadcast;
  }
  return {};
}

void Simulator::start() { thread_ = std::thread([this] { run(); }); }

void Simulator::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  notify_loop();
  if (thread_.joinable()) thread_.join();
}

void Simulator::notify_loop() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(wake_fd_, &one, sizeof one);
}

void Simulator::run() {
  // Every socket in one poll: the wake-up event, then per unit its SNMP,
  // probe and wake-up sockets, then the two broadcast sockets.
  std::vector<pollfd> fds{{wake_fd_, POLLIN, 0}};
  for (const Endpoints& endpoints : endpoints_) {
    fds.push_back({endpoints.snmp->fd(), POLLIN, 0});
    fds.push_back({endpoints.probe->fd(), POLLIN, 0});
    fds.push_back({endpoints.wol->fd(), POLLIN, 0});
  }
  if (broadcast_probe_) {
    fds.push_back({broadcast_probe_->fd(), POLLIN, 0});
    fds.push_back({broadcast_wol_->fd(), POLLIN, 0});
  }

  while (true) {
    int timeout = -1;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      if (!pending_.empty()) {
        const auto wait = pending_.begin()->first - std::chrono::steady_clock::now();
        // Rounded up, so that an action is never run before its time.
        timeout = static_cast<int>(std::max<long long>(
            0, std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
      }
    }
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return;

    std::lock_guard lock(mutex_);
    if (fds[0].revents != 0) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t n = read(wake_fd_, &count, sizeof count);
    }
    if (stopping_) return;
    for (std::size_t i = 0; i < endpoints_.size(); ++i) {
      const pollfd* unit_fds = &fds[1 + 3 * i];
      if (unit_fds[0].revents != 0) endpoints_[i].snmp->read();
      if (unit_fds[1].revents != 0) on_probe(*endpoints_[i].probe, units_[i].get());
      if (unit_fds[2].revents != 0) on_wake_packet(*endpoints_[i].wol, units_[i].get());
    }
    if (broadcast_probe_) {
      const pollfd* broadcast_fds = &fds[1 + 3 * endpoints_.size()];
      if (broadcast_fds[0].revents != 0) on_probe(*broadcast_probe_, nullptr);
      if (broadcast_fds[1].revents != 0) on_wake_packet(*broadcast_wol_, nullptr);
    }
    run_due_actions();
  }
}

void Simulator::answer(Unit& unit, snmp::netsnmp::ServerSession& session, netsnmp_pdu& request) {
  const auto type = request_type(request.command);
  if (!type) return;
  std::vector<Effect> effects;
  const auto result = unit.handle(*type, snmp::netsnmp::community_of(request),
                                  snmp::netsnmp::to_varbinds(request.variables), effects);
  if (result) {
    snmp::netsnmp::PduPtr response(snmp_clone_pdu(&request));
    if (response) {
      snmp_free_varbind(response->variables);
      response->variables = nullptr;
      response->command = SNMP_MSG_RESPONSE;
      response->errstat = result->errorStatus;
      response->errindex = result->errorIndex;
      bool encoded = true;
      for (const auto& bind : result->bindings) encoded = encoded && snmp::netsnmp::add_varbind(*response, bind);
      if (encoded) session.send(std::move(response));
    }
  }
  apply(unit, effects);
}

void Simulator::apply(Unit& unit, const std::vector<Effect>& effects) {
  for (const Effect& effect : effects) {
    switch (effect.kind) {
      case Effect::Kind::Restart:
        unit.go_down(false);
        schedule(options_.trapDelay, [this, &unit, start_trap = effect.startTrap] {
          unit.come_up();
          if (start_trap) send_trap(unit, snmp::kColdStart, 0, {});
        });
        break;
      case Effect::Kind::Shutdown:
        unit.go_down(true);
        break;
      case Effect::Kind::Trap:
        schedule(options_.trapDelay, [this, &unit, effect] {
          send_trap(unit, effect.generic, effect.specific, effect.bindings);
        });
        break;
    }
  }
}

void Simulator::on_probe(UdpSocket& socket, Unit* unit) {
  while (auto datagram = socket.receive()) {
    if (!is_discovery_probe(datagram->bytes)) {
      ++totals_["probes_invalid"];
      continue;
    }
    for (std::size_t i = 0; i < units_.size(); ++i) {
      Unit& target = *units_[i];
      if (unit != nullptr && unit != &target) continue;
      target.count("probes");
      // The answer leaves from the unit's own address.
      if (!target.answers_probes()) continue;
      if (endpoints_[i].probe->send_to(discovery_reply(target.setup().mac), datagram->sender)) {
        target.count("probe_replies");
      }
    }
  }
}

void Simulator::on_wake_packet(UdpSocket& socket, Unit* unit) {
  while (auto datagram = socket.receive()) {
    const auto mac = magic_packet_target(datagram->bytes);
    if (!mac) {
      ++totals_["wol_invalid"];
      continue;
    }
    for (const auto& target : units_) {
      if ((unit != nullptr && unit != target.get()) || target->setup().mac != *mac) continue;
      target->count("wol");
      wake(*target);
    }
  }
}

void Simulator::wake(Unit& unit) {
  if (!unit.shut_down()) return;
  unit.boot();
  schedule(options_.trapDelay, [this, &unit] {
    unit.come_up();
    send_trap(unit, snmp::kColdStart, 0, {});
  });
}

void Simulator::send_trap(Unit& unit, long generic, long specific, const snmp::VarBindList& bindings) {
  const std::string host = unit.trap_server();
  if (!snmp::netsnmp::plain_host(host)) {
    unit.count("traps_unsent");
    return;
  }
  netsnmp_session settings;
  snmp_sess_init(&settings);
  std::string peer = snmp::netsnmp::udp_endpoint(host, options_.trapPort);
  settings.version = SNMP_VERSION_1;
  settings.peername = peer.data();
  settings.community = reinterpret_cast<u_char*>(options_.trapCommunity.data());
  settings.community_len = options_.trapCommunity.size();
  void* handle = snmp_sess_open(&settings);
  if (handle == nullptr) {
    unit.count("traps_unsent");
    return;
  }
  snmp::netsnmp::PduPtr trap(snmp_pdu_create(SNMP_MSG_TRAP));
  bool built = trap != nullptr;
  if (built) {
    std::vector<oid> enterprise(unit.sys_object_id().begin(), unit.sys_object_id().end());
    trap->enterprise = snmp_duplicate_objid(enterprise.data(), enterprise.size());
    trap->enterprise_length = enterprise.size();
    std::memcpy(trap->agent_addr, unit.address().octets.data(), 4);
    trap->trap_type = generic;
    trap->specific_type = specific;
    trap->time = unit.up_time_ticks();
    for (const auto& bind : bindings) built = built && snmp::netsnmp::add_varbind(*trap, bind);
  }
  if (built && snmp_sess_send(handle, trap.get()) != 0) {
    trap.release();  // sent: net-snmp has freed it
    unit.count("traps");
  } else {
    unit.count("traps_unsent");
  }
  snmp_sess_close(handle);
}

void Simulator::schedule(std::chrono::milliseconds delay, std::function<void()> action) {
  pending_.emplace(std::chrono::steady_clock::now() + delay, std::move(action));
  notify_loop();
}

void Simulator::run_due_actions() {
  const auto now = std::chrono::steady_clock::now();
  while (!pending_.empty() && pending_.begin()->first <= now) {
    auto action = std::move(pending_.begin()->second);
    pending_.erase(pending_.begin());
    action();
  }
}

bool Simulator::with_unit(const std::string& address, const std::function<void(Unit&)>& action) {
  std::lock_guard lock(mutex_);
  for (const auto& unit : units_) {
    if (unit->setup().address == address) {
      action(*unit);
      return true;
    }
  }
  return false;
}

std::map<std::string, std::uint64_t> Simulator::totals() {
  std::lock_guard lock(mutex_);
  return totals_;
}

}  // namespace tolmira::termsim
