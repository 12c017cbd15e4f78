/*
 * Runs the simulated terminals on one poll loop. For each unit it binds an SNMP socket, a socket
 * towards that unit's snmpd, and probe and wake-up sockets, plus two shared broadcast sockets,
 * then starts one snmpd per unit whose pass_persist back end connects back over a listening
 * socket. SNMP requests go to the Unit for admission and are answered with an error, dropped, or
 * forwarded to snmpd, whose answers are routed back to the asker by request id. Back-end lines are
 * handed to Unit::pass, and the Effects it returns become actions in a time-ordered queue that the
 * loop runs when due. The constructor opens everything before start() launches the loop thread,
 * and shared state is touched only under mutex_, which other threads take through with_unit and
 * totals.
 */
#include "testing/termsim/simulator.h"

#include <arpa/inet.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/snmp/netsnmp_glue.h"
#include "platform/snmp/trap.h"
#include "testing/termsim/agent/pass_socket.h"
#include "testing/termsim/agent/snmp_message.h"
#include "testing/termsim/wire/datagrams.h"

namespace tolmira::termsim {

namespace {

// Both how many times ports are chosen anew in open_endpoints and how many snmpd starts a unit
// gets in restart_lost_agent.
constexpr int kPortAttempts = 5;

// The request ids of the simulator's own questions to the agents, one per
// unit: above what a client's id is likely to be.
constexpr long kAgentQuestion = 0x7F000000;
// ask_agents reads this variable from each snmpd; an answer carrying the unit's question id marks
// that unit as serving.
const snmp::Oid kSysObjectId = {1, 3, 6, 1, 2, 1, 1, 2, 0};
// ask_agents repeats its question at this interval while any unit is not yet serving; start()
// gives up after kAgentStartLimit.
constexpr std::chrono::milliseconds kAgentQuestionPause{100};
constexpr std::chrono::seconds kAgentStartLimit{30};
// Answers from snmpd not collected by then are forgotten.
constexpr std::size_t kMaxAsking = 4096;

// Builds an IPv4 UDP destination; the port is converted to network order here, so callers pass it
// in host order.
sockaddr_in endpoint(const std::string& address, std::uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  inet_pton(AF_INET, address.c_str(), &to.sin_addr);
  return to;
}

// A free port for snmpd, found by taking it for a moment.
std::optional<std::uint16_t> free_port(const std::string& address) {
  // The kernel picks a port for port 0 and it is read back; nothing holds it after return, so
  // another program may take it before snmpd does, which restart_lost_agent handles.
  const std::optional<UdpSocket> socket = UdpSocket::bind(address, 0);
  if (!socket) return std::nullopt;
  return socket->port();
}

// The running executable, used as the pass_persist command so that snmpd runs this same program in
// its back-end mode.
std::filesystem::path own_program() { return std::filesystem::read_symlink("/proc/self/exe"); }

// Creates a fresh folder under TMPDIR, or /tmp when TMPDIR is unset or empty; mkdtemp rewrites the
// XXXXXX of pattern in place, so the returned path is the created one.
std::filesystem::path make_folder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / "termsim.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder for the agents");
  return pattern;
}

// Records the first port a free (0) binding got, so later units bind that same port on their own
// addresses; a fixed port is kept. Example: with snmpPort 0, unit 0 binds 0 and gets, say, 40001;
// chosen becomes 40001 and unit 1 then binds 40001.
std::uint16_t bound_port(std::optional<std::uint16_t>& chosen, std::uint16_t port) {
  if (!chosen) chosen = port;
  return *chosen;
}

}  // namespace

// Reads MGT.INI first, checking that it opens so the error names the file, then builds the units,
// the eventfd, the back ends' listener, the folder and the sockets, and starts the agents last,
// since start_agent needs both the folder and each unit's snmpd port.
Simulator::Simulator(SimOptions options)
    : options_(std::move(options)), config_([&] {
        if (!std::ifstream(options_.mgtIni)) throw std::runtime_error("cannot read " + options_.mgtIni.string());
        return MgtConfig(options_.mgtIni);
      }()) {
  // A delay below the minimum is raised, never rejected.
  if (options_.trapDelay < kMinimumTrapDelay) options_.trapDelay = kMinimumTrapDelay;
  Communities zq = options_.communities;
  // ZR5500 units use the MGT.INI community for both get and set when the file names one; otherwise
  // they get the same communities as every other unit.
  if (const auto community = config_.zq_community()) zq = {*community, *community};
  for (const UnitSetup& setup : options_.units) {
    units_.push_back(std::make_unique<Unit>(setup, config_, setup.model == "ZR5500" ? zq : options_.communities));
  }
  // Non-blocking, so the loop's drain read never blocks; notify_loop's writes add to its counter
  // until it is read.
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) throw std::runtime_error("cannot create the wake-up event");
  // The process id keeps the socket name distinct between simulators running at the same time.
  pass_name_ = "termsim-pass-" + std::to_string(getpid());
  pass_listener_ = listen_pass_socket(pass_name_);
  if (pass_listener_ < 0) throw std::runtime_error("cannot listen for the agents' back ends");
  folder_.path = make_folder();
  open_endpoints();
  start_agents();
}

Simulator::~Simulator() {
  // stop() joins the loop thread before any descriptor is closed, so the loop never polls a closed
  // one.
  stop();
  // The back ends first: an agent that waits for an answer ends only once
  // its back end does.
  for (const BackEnd& back_end : back_ends_) close(back_end.fd);
  if (pass_listener_ >= 0) close(pass_listener_);
  for (Endpoints& endpoints : endpoints_) endpoints.snmpdProcess.reset();
  if (wake_fd_ >= 0) close(wake_fd_);
}

// remove_all with an error_code, so a folder that cannot be removed does not throw from a
// destructor; an empty path, when no folder was made, is skipped.
Simulator::Folder::~Folder() {
  std::error_code ignored;
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

// Retries only when some port was asked to be free (0), since a fixed port that failed would fail
// again; each retry drops every socket opened so far, and after kPortAttempts failures the last
// message is thrown.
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

// Binds, per unit in order, its SNMP socket, its socket towards snmpd, and its probe and wake-up
// sockets, all on the unit's own address; ports left empty here are picked by the first unit and
// shared through bound_port. Returns the first failure's message, leaving a partly filled
// endpoints_ for the caller to clear.
std::string Simulator::try_open_endpoints() {
  std::optional<std::uint16_t> snmp_port;
  std::optional<std::uint16_t> probe_port;
  std::optional<std::uint16_t> wol_port;
  if (options_.snmpPort != 0) snmp_port = options_.snmpPort;
  // No option means MGT.INI's port; an explicit 0, or a 0 from MGT.INI, means a free one.
  const std::uint16_t probe_wanted = options_.probePort.value_or(config_.probe_port());
  const std::uint16_t wol_wanted = options_.wolPort.value_or(config_.wol_port());
  if (probe_wanted != 0) probe_port = probe_wanted;
  if (wol_wanted != 0) wol_port = wol_wanted;

  endpoints_.resize(units_.size());
  for (std::size_t i = 0; i < units_.size(); ++i) {
    const std::string& address = units_[i]->setup().address;
    Endpoints& endpoints = endpoints_[i];
    endpoints.snmp = UdpSocket::bind(address, snmp_port.value_or(0));
    if (!endpoints.snmp) return "cannot serve SNMP on " + address;
    bound_port(snmp_port, endpoints.snmp->port());
    // This socket takes any port, while snmpd's own port is only found here, since snmpd binds it
    // itself in another process.
    endpoints.agent = UdpSocket::bind(address, 0);
    const std::optional<std::uint16_t> agent_port = free_port(address);
    if (!endpoints.agent || !agent_port) return "cannot reach an agent on " + address;
    endpoints.snmpd = endpoint(address, *agent_port);
    endpoints.probe = UdpSocket::bind(address, probe_port.value_or(0));
    if (!endpoints.probe) return "cannot receive discovery probes on " + address;
    bound_port(probe_port, endpoints.probe->port());
    endpoints.wol = UdpSocket::bind(address, wol_port.value_or(0));
    if (!endpoints.wol) return "cannot receive wake-up packets on " + address;
    bound_port(wol_port, endpoints.wol->port());
  }
  // Stored only once every unit succeeded, so the port getters never report a port of a failed
  // attempt.
  snmp_port_ = snmp_port.value_or(0);
  probe_port_ = probe_port.value_or(0);
  wol_port_ = wol_port.value_or(0);
  // The broadcast sockets need the final shared probe and wake-up ports, so they are bound after
  // the loop; with no broadcast address they stay empty and poll_set polls -1 in their places.
  if (!options_.broadcast.empty()) {
    broadcast_probe_ = UdpSocket::bind(options_.broadcast, probe_port_);
    broadcast_wol_ = UdpSocket::bind(options_.broadcast, wol_port_);
    if (!broadcast_probe_ || !broadcast_wol_) return "cannot receive on the broadcast address " + options_.broadcast;
  }
  return {};
}

void Simulator::start_agents() {
  for (std::size_t i = 0; i < units_.size(); ++i) start_agent(i);
}

// Gives unit N the folder unitN and an snmpd on endpoints.snmpd's port, whose pass_persist command
// is this program with --pass-persist, the listener name and the unit's address.
void Simulator::start_agent(std::size_t unit) {
  Endpoints& endpoints = endpoints_[unit];
  const std::filesystem::path folder = folder_.path / ("unit" + std::to_string(unit));
  std::filesystem::create_directories(folder);
  const AgentSetup setup{folder,
                         units_[unit]->setup().address,
                         ntohs(endpoints.snmpd.sin_port),
                         units_[unit]->communities().get,
                         units_[unit]->communities().set,
                         own_program().string() + " --pass-persist " + pass_name_ + " " +
                             units_[unit]->setup().address};
  endpoints.snmpdProcess.reset();
  endpoints.snmpdProcess = std::make_unique<SnmpdAgent>(setup);
  // Counts every start including the first, so restart_lost_agent allows at most kPortAttempts - 1
  // restarts.
  ++endpoints.agentStarts;
}

// An snmpd that ended before it answered lost its port, found free a moment
// before, to another program: it is started again on another.
void Simulator::restart_lost_agent(std::size_t unit) {
  Endpoints& endpoints = endpoints_[unit];
  // Only an agent that has ended is replaced, and only while fewer than kPortAttempts starts were
  // made; when no free port is found, the next round of ask_agents tries again.
  if (endpoints.agentStarts >= kPortAttempts || !endpoints.snmpdProcess->ended()) return;
  const std::string& address = units_[unit]->setup().address;
  const std::optional<std::uint16_t> agent_port = free_port(address);
  if (!agent_port) return;
  endpoints.snmpd = endpoint(address, *agent_port);
  start_agent(unit);
}

void Simulator::start() {
  // The loop thread starts before the lock is taken; wait_for then releases it so the loop can run
  // ask_agents and mark units serving.
  thread_ = std::thread([this] { run(); });
  std::unique_lock lock(mutex_);
  schedule(std::chrono::milliseconds(0), [this] { ask_agents(); });
  // Waits at most kAgentStartLimit; the predicate is checked again on each notify from
  // on_agent_answer, which runs under the same lock.
  const bool all = serving_.wait_for(lock, kAgentStartLimit, [this] {
    for (const Endpoints& endpoints : endpoints_) {
      if (!endpoints.serving) return false;
    }
    return true;
  });
  if (!all) throw std::runtime_error("snmpd of a unit does not answer (see its log in " + folder_.path.string() + ")");
}

// Runs on the loop thread as a scheduled action. For each unit not yet serving it restarts a lost
// snmpd and sends a GET with that unit's own question id, e.g. unit 2 asks with 0x7F000002. It
// schedules itself again every kAgentQuestionPause until every unit is serving.
void Simulator::ask_agents() {
  bool waiting = false;
  for (std::size_t i = 0; i < units_.size(); ++i) {
    Endpoints& endpoints = endpoints_[i];
    if (endpoints.serving) continue;
    waiting = true;
    restart_lost_agent(i);
    const auto question =
        get_request(units_[i]->communities().get, kAgentQuestion + static_cast<long>(i), kSysObjectId);
    // A request that cannot be built is skipped this round and tried again on the next.
    if (question) endpoints.agent->send_to(*question, endpoints.snmpd);
  }
  if (waiting) schedule(kAgentQuestionPause, [this] { ask_agents(); });
}

// stopping_ is set under the lock and the eventfd written, so a loop blocked in poll wakes, sees
// the flag and returns before join; a second call finds the thread not joinable and only writes
// the event.
void Simulator::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  notify_loop();
  if (thread_.joinable()) thread_.join();
}

void Simulator::notify_loop() {
  // Adding 1 makes the eventfd readable so poll returns; the result is ignored because a write
  // refused for a full counter still leaves it readable.
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(wake_fd_, &one, sizeof one);
}

std::vector<pollfd> Simulator::poll_set() const {
  // The wake-up event, the back ends' listener, then per unit its SNMP,
  // agent, probe and wake-up sockets, then the two broadcast sockets, then
  // the back ends.
  std::vector<pollfd> fds{{wake_fd_, POLLIN, 0}, {pass_listener_, POLLIN, 0}};
  for (const Endpoints& endpoints : endpoints_) {
    fds.push_back({endpoints.snmp->fd(), POLLIN, 0});
    fds.push_back({endpoints.agent->fd(), POLLIN, 0});
    fds.push_back({endpoints.probe->fd(), POLLIN, 0});
    fds.push_back({endpoints.wol->fd(), POLLIN, 0});
  }
  // poll ignores a negative fd, so the slots keep fixed positions when there is no broadcast
  // address.
  fds.push_back({broadcast_probe_ ? broadcast_probe_->fd() : -1, POLLIN, 0});
  fds.push_back({broadcast_wol_ ? broadcast_wol_->fd() : -1, POLLIN, 0});
  for (const BackEnd& back_end : back_ends_) fds.push_back({back_end.fd, POLLIN, 0});
  return fds;
}

// Each round builds the poll set and the timeout to the earliest pending action under the lock,
// polls without it so with_unit and totals can run meanwhile, then handles every ready socket and
// the due actions under the lock again. A timeout of -1 waits until some descriptor is ready.
void Simulator::run() {
  while (true) {
    int timeout = -1;
    std::vector<pollfd> fds;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      if (!pending_.empty()) {
        const auto wait = pending_.begin()->first - std::chrono::steady_clock::now();
        // Rounded up, so that an action is never run before its time.
        timeout = static_cast<int>(std::max<long long>(
            0, std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
      }
      // Rebuilt every round because back ends come and go.
      fds = poll_set();
    }
    // Any poll error other than an interrupted call ends the loop.
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return;

    std::lock_guard lock(mutex_);
    // Draining the counter makes the eventfd quiet again until the next notify_loop.
    if (fds[0].revents != 0) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t n = read(wake_fd_, &count, sizeof count);
    }
    // stop() may have run during poll, so the flag is checked again before anything is handled.
    if (stopping_) return;
    if (fds[1].revents != 0) accept_back_ends();
    for (std::size_t i = 0; i < endpoints_.size(); ++i) {
      // Unit i's four slots start at 2 + 4i: SNMP, agent, probe and wake-up.
      const pollfd* unit_fds = &fds[2 + 4 * i];
      if (unit_fds[0].revents != 0) on_request(i);
      if (unit_fds[1].revents != 0) on_agent_answer(i);
      if (unit_fds[2].revents != 0) on_probe(*endpoints_[i].probe, units_[i].get());
      if (unit_fds[3].revents != 0) on_wake_packet(*endpoints_[i].wol, units_[i].get());
    }
    const pollfd* broadcast_fds = &fds[2 + 4 * endpoints_.size()];
    if (broadcast_fds[0].revents != 0) on_probe(*broadcast_probe_, nullptr);
    if (broadcast_fds[1].revents != 0) on_wake_packet(*broadcast_wol_, nullptr);
    // The back ends polled are the first ones of the list; accepted ones
    // come after them.
    const std::size_t polled = fds.size() - (4 + 4 * endpoints_.size());
    std::vector<BackEnd> kept;
    for (std::size_t i = 0; i < back_ends_.size(); ++i) {
      const bool ready = i < polled && fds[4 + 4 * endpoints_.size() + i].revents != 0;
      // A back end is closed and dropped only when it was polled ready and serve_back_end reports
      // it gone; all others, including those accepted this round, are kept in order.
      if (ready && !serve_back_end(back_ends_[i])) {
        close(back_ends_[i].fd);
      } else {
        kept.push_back(std::move(back_ends_[i]));
      }
    }
    back_ends_ = std::move(kept);
    // Due actions run last, still under the lock, after this round's requests have been handled.
    run_due_actions();
  }
}

// Reads every waiting request. Unparseable datagrams only count snmp_invalid. A Fail admission is
// answered here with the unit's error status and index; a Forward is recorded under its request id
// and sent unchanged to snmpd; any other admission gets no answer at all.
void Simulator::on_request(std::size_t index) {
  Endpoints& endpoints = endpoints_[index];
  Unit& unit = *units_[index];
  while (auto datagram = endpoints.snmp->receive()) {
    const auto message = read_snmp_message(datagram->bytes);
    const auto type = message ? request_type(*message) : std::nullopt;
    if (!type) {
      ++totals_["snmp_invalid"];
      continue;
    }
    const Admission admission = unit.admit(*type, message->community, message->bindings);
    if (admission.kind == Admission::Kind::Fail) {
      if (const auto answer = error_answer(*message, admission.status, admission.index)) {
        endpoints.snmp->send_to(*answer, datagram->sender);
      }
    } else if (admission.kind == Admission::Kind::Forward) {
      // When the table is full, every pending asker is forgotten at once, not just the oldest.
      if (endpoints.asking.size() >= kMaxAsking) endpoints.asking.clear();
      endpoints.asking[message->requestId].push_back(datagram->sender);
      endpoints.agent->send_to(datagram->bytes, endpoints.snmpd);
    }
  }
}

// The simulator's own question id marks the unit serving and wakes start(); any other id goes to
// the oldest asker recorded under it, so managers that reuse an id are answered in the order they
// asked. Answers to ids no longer recorded are dropped.
void Simulator::on_agent_answer(std::size_t index) {
  Endpoints& endpoints = endpoints_[index];
  while (auto datagram = endpoints.agent->receive()) {
    const auto message = read_snmp_message(datagram->bytes);
    if (!message) continue;
    if (message->requestId == kAgentQuestion + static_cast<long>(index)) {
      endpoints.serving = true;
      serving_.notify_all();
      continue;
    }
    const auto asker = endpoints.asking.find(message->requestId);
    if (asker == endpoints.asking.end()) continue;
    // An answer in flight reaches its asker also when the request took the
    // unit down.
    endpoints.snmp->send_to(datagram->bytes, asker->second.front());
    asker->second.pop_front();
    if (asker->second.empty()) endpoints.asking.erase(asker);
  }
}

// Takes every pending connection; each has no unit until its first line names one.
void Simulator::accept_back_ends() {
  for (int fd; (fd = accept4(pass_listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
    back_ends_.push_back(BackEnd{fd, nullptr, {}, {}});
  }
}

// Reads once from the back end. The first line, possibly spread over several reads, is a unit
// address that binds the connection to that unit, and an unknown address ends it. The rest goes to
// the reader; each complete request is answered by Unit::pass, then its effects are applied.
// Returns false on end of file, a read error other than EINTR, or a short send.
bool Simulator::serve_back_end(BackEnd& back_end) {
  char buffer[4096];
  const ssize_t n = read(back_end.fd, buffer, sizeof buffer);
  if (n <= 0) return n < 0 && errno == EINTR;
  std::string_view text(buffer, static_cast<std::size_t>(n));
  if (back_end.unit == nullptr) {
    const std::size_t end = text.find('\n');
    back_end.greeting.append(text.substr(0, end));
    if (end == std::string_view::npos) return true;
    text.remove_prefix(end + 1);
    for (const auto& unit : units_) {
      if (unit->setup().address == back_end.greeting) back_end.unit = unit.get();
    }
    if (back_end.unit == nullptr) return false;
  }
  back_end.reader.feed(text);
  while (const auto request = back_end.reader.next()) {
    std::vector<Effect> effects;
    const std::string reply = back_end.unit->pass(*request, effects);
    // snmpd waits for each answer; the socket takes one at once.
    if (send(back_end.fd, reply.data(), reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply.size())) {
      return false;
    }
    apply(*back_end.unit, effects);
  }
  return true;
}

// Restart takes the unit down at once and, unless it is held, brings it up after trapDelay with a
// cold-start trap when the effect asks for one; a held unit stays down until wake(). Shutdown
// calls go_down(true), which wake() undoes. The lambdas keep a reference to the unit, owned by
// units_ for the simulator's lifetime.
void Simulator::apply(Unit& unit, const std::vector<Effect>& effects) {
  for (const Effect& effect : effects) {
    switch (effect.kind) {
      case Effect::Kind::Restart:
        unit.go_down(false);
        if (unit.setup().holdRestart) break;  // up again when woken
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

// A unit's own socket passes that unit; the broadcast socket passes null, meaning every unit. Each
// matching unit counts the probe, but only units that answer probes reply, from their own probe
// socket, and a reply counts only when its send succeeded.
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

// Wakes each unit whose MAC the magic packet names, limited to the receiving unit when it came to
// a unit's own socket; a valid packet naming no unit changes nothing.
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

// Only a shut-down unit is started: boot() begins it, and after trapDelay it comes up and sends a
// cold-start trap.
void Simulator::wake(Unit& unit) {
  if (!unit.shut_down()) return;
  unit.boot();
  schedule(options_.trapDelay, [this, &unit] {
    unit.come_up();
    send_trap(unit, snmp::kColdStart, 0, {});
  });
}

// Sends one SNMPv1 trap through a new net-snmp session from the unit's address to its trap server
// on trapPort. A host that plain_host rejects, a session that fails to open, a PDU that cannot be
// built, or a failed send each count traps_unsent instead of traps.
void Simulator::send_trap(Unit& unit, long generic, long specific, const snmp::VarBindList& bindings) {
  const std::string host = unit.trap_server();
  if (!snmp::netsnmp::plain_host(host)) {
    unit.count("traps_unsent");
    return;
  }
  netsnmp_session settings;
  snmp_sess_init(&settings);
  // The settings point into peer, source and trapCommunity, so these must stay alive through
  // snmp_sess_open.
  std::string peer = snmp::netsnmp::udp_endpoint(host, options_.trapPort);
  // A terminal's traps leave from its own address.
  std::string source = unit.setup().address;
  settings.version = SNMP_VERSION_1;
  settings.peername = peer.data();
  settings.localname = source.data();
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
    // The unit's sysObjectID becomes the enterprise OID, converted to net-snmp's oid type element
    // by element.
    std::vector<oid> enterprise(unit.sys_object_id().begin(), unit.sys_object_id().end());
    trap->enterprise = snmp_duplicate_objid(enterprise.data(), enterprise.size());
    trap->enterprise_length = enterprise.size();
    std::memcpy(trap->agent_addr, unit.address().octets.data(), 4);
    trap->trap_type = generic;
    trap->specific_type = specific;
    trap->time = unit.up_time_ticks();
    // Once one binding fails, built stays false and && skips the rest.
    for (const auto& bind : bindings) built = built && snmp::netsnmp::add_varbind(*trap, bind);
  }
  if (built && snmp_sess_send(handle, trap.get()) != 0) {
    trap.release();  // sent: net-snmp has freed it
    unit.count("traps");
  } else {
    unit.count("traps_unsent");
  }
  // Closed on every path after a successful open, whether sent or not.
  snmp_sess_close(handle);
}

// Actions due at the same time run in the order scheduled, since multimap inserts equal keys after
// existing ones. Callers hold the lock; the wake-up makes a loop blocked in poll recompute its
// timeout for the new action.
void Simulator::schedule(std::chrono::milliseconds delay, std::function<void()> action) {
  pending_.emplace(std::chrono::steady_clock::now() + delay, std::move(action));
  notify_loop();
}

// now is taken once, so an action scheduled here with zero delay falls after it and waits for the
// next round, which notify_loop's event starts at once.
void Simulator::run_due_actions() {
  const auto now = std::chrono::steady_clock::now();
  while (!pending_.empty() && pending_.begin()->first <= now) {
    // Moved out and erased before running, so an action that calls schedule changes the queue only
    // after its own entry is gone.
    auto action = std::move(pending_.begin()->second);
    pending_.erase(pending_.begin());
    action();
  }
}

// Only the first unit with that address runs action. The lock is held during action, so it may
// call send_trap or wake but not with_unit, totals, start or stop, which take the same
// non-recursive mutex.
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

// A copy taken under the lock, so the caller can read it while the loop keeps counting.
std::map<std::string, std::uint64_t> Simulator::totals() {
  std::lock_guard lock(mutex_);
  return totals_;
}

}  // namespace tolmira::termsim
