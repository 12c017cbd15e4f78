#pragma once
// One simulated SNMP-managed terminal: its variables (MIB-II system and
// interfaces groups and the private subtree that MGT.INI names), its
// registry, its power state, the faults injected into it and its counters.
// The unit's snmpd serves the variables through the pass_persist back end
// (pass()); before a request reaches snmpd, admit() decides whether the unit
// is up to answer it at all, and what an injected fault makes of it. What a
// request sets in motion (a restart, a trap) comes back as effects for the
// simulator to carry out later. Not thread-safe: the simulator serialises
// all calls.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/snmp/mgmt_api.h"
#include "testing/termsim/agent/pass_persist.h"
#include "testing/termsim/wire/datagrams.h"
#include "testing/termsim/unit/mgt_config.h"
#include "testing/termsim/unit/simulated_registry.h"

namespace tolmira::termsim {

struct UnitSetup {
  std::string address;  // dotted IPv4 address the unit answers on
  Mac mac{};
  std::string model = "KLX4100";  // a model of MGT.INI [SysObjID]
  std::string name;               // sysName; default "term" + the last address byte
  std::string build = "0430.001";
  std::string os = "TermOS 3.0";
  unsigned ramMb = 64;
  std::string platform;  // EntOidPlatForm; default the model
  std::string domain = "branch.example";
  // Registry value Platform\Kver (type 2): the vendor (OEM) id in its
  // highest byte and the platform id in its second-lowest, in decimal.
  bool kver = true;
  unsigned vendor = 3;
  unsigned platformId = 2;
  // A restart leaves the unit off, answering nothing, until it is woken
  // (`power ADDR on` or a magic packet), as a terminal that takes long to
  // come back.
  bool holdRestart = false;
};

struct Communities {
  std::string get = "public";
  std::string set = "private";
};

enum class Scope { Any, Get, Set };

// A fault injected into a unit. Silent: no answer. Status: the answer
// carries the error status. WrongType: read values come back as `type`.
struct Fault {
  enum class Kind { Silent, Status, WrongType };
  Kind kind = Kind::Silent;
  long status = 0;
  snmp::AsnType type = snmp::AsnType::Null;
  Scope scope = Scope::Any;
  std::optional<snmp::Oid> under;  // only requests naming a variable below this OID
};

// Something a request set in motion, to happen after the simulator's delay.
struct Effect {
  enum class Kind {
    Restart,   // down now, up again later; a cold-start trap when startTrap
    Shutdown,  // down until woken
    Trap,      // an enterprise-specific trap
  };
  Kind kind = Kind::Trap;
  bool startTrap = true;
  long generic = 0;
  long specific = 0;
  snmp::VarBindList bindings;

  static Effect restart(bool start_trap = true) { return Effect{Kind::Restart, start_trap, 0, 0, {}}; }
  static Effect shutdown() { return Effect{Kind::Shutdown, false, 0, 0, {}}; }
  static Effect trap(long generic, long specific, snmp::VarBindList bindings) {
    return Effect{Kind::Trap, false, generic, specific, std::move(bindings)};
  }
};

// What becomes of a request at the unit: snmpd answers it, nobody does, or
// the injected status is the answer (status and index).
struct Admission {
  enum class Kind { Forward, Drop, Fail };
  Kind kind = Kind::Forward;
  long status = 0;
  long index = 0;
};

class Unit {
 public:
  Unit(UnitSetup setup, const MgtConfig& config, const Communities& communities);

  const UnitSetup& setup() const { return setup_; }
  snmp::IpAddress address() const { return address_; }
  const snmp::Oid& sys_object_id() const { return sys_object_id_; }

  const Communities& communities() const { return communities_; }

  // A request on its way to the unit's snmpd: dropped while the unit is off
  // or a silence fault matches, answered by a matching status fault. A
  // community the unit does not know is counted; snmpd ignores it.
  Admission admit(snmp::PduType type, std::string_view community, const snmp::VarBindList& request);

  // snmpd's question to the back end, and its answer.
  std::string pass(const PassRequest& request, std::vector<Effect>& effects);

  // Whether the unit answers discovery probes now.
  bool answers_probes() const;

  bool powered() const { return power_ == Power::On; }
  bool shut_down() const { return power_ == Power::Off; }
  // Restart (down for a while, or until woken for a unit that holds its
  // restarts) or shut down (down until woken).
  void go_down(bool until_woken);
  // Woken: starting up, not yet answering.
  void boot() { power_ = Power::Starting; }
  void come_up();

  // The OID of an MGT.INI name (or a dotted OID) for this unit's model.
  std::optional<snmp::Oid> oid_of(std::string_view name) const;
  std::optional<snmp::Value> value(const snmp::Oid& oid) const;
  // Sets a variable from text, keeping its type; false when it does not
  // exist or the text does not fit the type.
  bool put(const snmp::Oid& oid, std::string_view text);

  // Where this unit's traps go: the address its trap-server entry holds;
  // empty (no traps) until one is set.
  std::string trap_server() const;

  void add_fault(Fault fault) { faults_.push_back(std::move(fault)); }
  void clear_faults();
  // Transfers end with this error code (trap 6/6) instead of success (6/5).
  void set_transfer_error(std::optional<long> code) { transfer_error_ = code; }
  // An add-on whose removal is asked for is still installed after the
  // restart that should have completed it.
  void keep_add_ons() { keep_add_ons_ = true; }

  std::uint32_t up_time_ticks() const;

  void count(const std::string& counter) { ++counters_[counter]; }
  const std::map<std::string, std::uint64_t>& counters() const { return counters_; }

 private:
  enum class Power { On, Starting, Off };
  struct Variable {
    std::string name;  // the MGT.INI name, empty for standard variables
    snmp::Value value;
    snmp::Value initial;
    bool writable = false;
  };

  void add(std::string name, const snmp::Oid& oid, snmp::Value value, bool writable);
  void build_variables();
  void build_registry();
  const Fault* matching_fault(snmp::PduType type, const snmp::VarBindList& request, long& index) const;
  // The variable at or after the OID, as a read answers it.
  std::optional<snmp::VarBind> read(snmp::PduType type, const snmp::Oid& oid) const;
  std::string write(const snmp::Oid& oid, const std::optional<snmp::Value>& value, std::vector<Effect>& effects);
  // Carries out what setting a named variable does; false when it fails.
  bool on_set(const std::string& name, const snmp::Value& value, std::vector<Effect>& effects);
  std::string text_of(std::string_view name) const;
  long number_of(std::string_view name) const;
  void set_text(std::string_view name, std::string text);
  void factory_reset();

  UnitSetup setup_;
  const MgtConfig& config_;
  Communities communities_;
  snmp::IpAddress address_{};
  snmp::Oid sys_object_id_;
  std::map<snmp::Oid, Variable> variables_;
  std::map<std::string, snmp::Oid> names_;
  TerminalRegistry registry_;
  std::vector<Fault> faults_;
  std::optional<long> transfer_error_;
  bool keep_add_ons_ = false;
  Power power_ = Power::On;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::map<std::string, std::uint64_t> counters_;
};

}  // namespace tolmira::termsim
