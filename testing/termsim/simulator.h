#pragma once
// Runs simulated terminals: each unit answers SNMP on its own address through
// net-snmp's snmpd (one per unit, on a port of its own, its MIB served by
// the unit through a pass_persist back end), the discovery probe and
// Wake-on-LAN packets on the ports of MGT.INI, and sends its traps at least
// the configured delay (one second or more) after the request that caused
// them. Requests to a unit's SNMP address pass through the simulator on
// their way to snmpd and back unchanged, so that a unit that is off, or a
// fault, can silence them. One thread serves every socket and the delayed
// actions; control calls from other threads take the same lock.
#include <netinet/in.h>
#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/termsim/agent/pass_persist.h"
#include "testing/termsim/agent/snmpd_agent.h"
#include "testing/termsim/unit/mgt_config.h"
#include "testing/termsim/wire/udp_socket.h"
#include "testing/termsim/unit/unit.h"

namespace tolmira::termsim {

inline constexpr std::chrono::milliseconds kMinimumTrapDelay{1000};

struct SimOptions {
  std::filesystem::path mgtIni;
  std::vector<UnitSetup> units;
  std::uint16_t snmpPort = 161;             // 0: a free port shared by every unit
  std::optional<std::uint16_t> probePort;   // none: MGT.INI [PORTS]; 0: a free port
  std::optional<std::uint16_t> wolPort;     // likewise
  std::string broadcast = "127.255.255.255";  // also received on, for probes and wake-up
  std::uint16_t trapPort = 162;
  std::chrono::milliseconds trapDelay = kMinimumTrapDelay;  // raised to the minimum
  Communities communities;
  std::string trapCommunity = "public";
};

class Simulator {
 public:
  // Opens every socket; throws std::runtime_error naming what failed.
  explicit Simulator(SimOptions options);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  std::uint16_t snmp_port() const { return snmp_port_; }
  std::uint16_t probe_port() const { return probe_port_; }
  std::uint16_t wol_port() const { return wol_port_; }
  std::size_t unit_count() const { return units_.size(); }

  // Starts serving and waits until every unit's snmpd answers; throws
  // std::runtime_error when one does not.
  void start();
  void stop();

  // Runs `action` on the unit at `address` under the simulator's lock; false
  // when no unit has that address.
  bool with_unit(const std::string& address, const std::function<void(Unit&)>& action);
  // Counters that belong to no unit (datagrams that were not understood).
  std::map<std::string, std::uint64_t> totals();

  // For use inside with_unit only (the lock is held): send a trap now, or
  // start a unit that is off, as a magic packet would.
  void send_trap(Unit& unit, long generic, long specific, const snmp::VarBindList& bindings);
  void wake(Unit& unit);

 private:
  struct Endpoints {
    std::optional<UdpSocket> snmp;   // where the unit is asked
    std::optional<UdpSocket> agent;  // towards its snmpd
    sockaddr_in snmpd{};             // where its snmpd listens
    std::unique_ptr<SnmpdAgent> snmpdProcess;
    // Request id -> who asked, oldest first. Managers on several threads
    // may pick the same id (net-snmp's counter is not locked between
    // threads); a real unit answers each at its own address, and snmpd
    // answers the simulator's forwards of them in the order it got them.
    std::map<long, std::deque<sockaddr_in>> asking;
    bool serving = false;                // its snmpd has answered
    int agentStarts = 0;
    std::optional<UdpSocket> probe;
    std::optional<UdpSocket> wol;
  };
  // A connection from a unit's pass_persist back end.
  struct BackEnd {
    int fd = -1;
    Unit* unit = nullptr;  // known after its first line
    std::string greeting;
    PassReader reader;
  };

  void open_endpoints();
  std::string try_open_endpoints();  // what failed, or empty
  void start_agents();
  void start_agent(std::size_t unit);
  void restart_lost_agent(std::size_t unit);
  void run();
  std::vector<pollfd> poll_set() const;
  void on_request(std::size_t index);
  void on_agent_answer(std::size_t index);
  void accept_back_ends();
  // False when the back end is gone.
  bool serve_back_end(BackEnd& back_end);
  void ask_agents();
  void apply(Unit& unit, const std::vector<Effect>& effects);
  void on_probe(UdpSocket& socket, Unit* unit);
  void on_wake_packet(UdpSocket& socket, Unit* unit);
  void schedule(std::chrono::milliseconds delay, std::function<void()> action);
  void run_due_actions();
  void notify_loop();

  SimOptions options_;
  MgtConfig config_;
  std::vector<std::unique_ptr<Unit>> units_;
  std::vector<Endpoints> endpoints_;  // one per unit, same order
  std::optional<UdpSocket> broadcast_probe_;
  std::optional<UdpSocket> broadcast_wol_;
  // The agents' configurations and logs, removed with the simulator.
  struct Folder {
    std::filesystem::path path;
    ~Folder();
  };
  Folder folder_;
  std::string pass_name_;         // the back ends' socket
  int pass_listener_ = -1;
  std::vector<BackEnd> back_ends_;
  std::condition_variable serving_;
  std::uint16_t snmp_port_ = 0;
  std::uint16_t probe_port_ = 0;
  std::uint16_t wol_port_ = 0;

  std::mutex mutex_;
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> pending_;
  std::map<std::string, std::uint64_t> totals_;
  int wake_fd_ = -1;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tolmira::termsim
