/*
 * Builds and runs one simulated terminal. The constructor fills a map from OID to variable with
 * the MIB-II system and interfaces entries and with the private variables that the configuration
 * resolves for the model, indexes the private ones by name, and seeds the registry. Each request
 * first passes admit(), which drops or fails it according to power state and injected faults.
 * Requests that reach snmpd come back through pass(), which reads the map or writes to it. A write
 * to a named variable runs on_set(), which may read other variables as parameters, change the
 * registry, and append restarts or traps to the caller's effect list rather than carrying them
 * out.
 */
#include "testing/termsim/unit/unit.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

#include "platform/snmp/trap.h"
#include "testing/termsim/text_util.h"
#include "testing/termsim/unit/unit_catalogue.h"

namespace tolmira::termsim {

namespace {

using snmp::AsnType;
using snmp::Oid;
using snmp::PduType;
using snmp::Value;
using snmp::VarBindList;

// MIB-II system group; build_variables() appends the column and the .0 instance, e.g. {5, 0} for
// sysName.0.
const Oid kSystem = {1, 3, 6, 1, 2, 1, 1};
const Oid kIfNumber = {1, 3, 6, 1, 2, 1, 2, 1, 0};
// ifEntry; each column is followed by the interface index, 1 or 2.
const Oid kIfEntry = {1, 3, 6, 1, 2, 1, 2, 2, 1};
constexpr std::int32_t kSoftwareLoopback = 24;
constexpr std::int32_t kEthernetCsmacd = 6;
constexpr long kRegistryTop = 2;  // the top key the management code uses
// The value types of the terminal's agent, as the management code reads
// its values: texts, decimal numbers, version texts.
constexpr long kTypeText = 1;
constexpr long kTypeNumber = 2;
constexpr long kTypeVersion = 3;

// What the request-driven variables do when set.
constexpr long kRebootNow = 1;
constexpr long kShutDown = 2;
constexpr long kRegistryRead = 3;
// These are values of different variables, so read, enumerate and remove can all be 3: on_set()
// compares each one only against its own variable.
constexpr long kRegistryWrite = 1;
constexpr long kEnumerateKeys = 3;
constexpr long kRemoveAddOn = 3;
// Specific numbers of the transfer trap; its generic number is enterprise-specific.
constexpr long kTransferDone = 5;
constexpr long kTransferFailed = 6;

// Copies the parent and appends the sub-identifiers, e.g. kSystem with {5, 0} gives
// 1.3.6.1.2.1.1.5.0.
Oid child(const Oid& parent, std::initializer_list<std::uint32_t> ids) {
  Oid oid = parent;
  oid.insert(oid.end(), ids);
  return oid;
}

// Only a 32-bit INTEGER yields its number; every other type, Counter32 included, counts as 0.
std::int32_t numeric(const Value& value) {
  if (const auto* n = std::get_if<std::int32_t>(&value)) return *n;
  return 0;
}

// The same number or text in another type, for the wrong-type fault.
Value retyped(const Value& value, AsnType type) {
  // The number goes through unsigned, so -1 becomes 4294967295 as a Counter32 and "4294967295" as
  // text; a non-integer input starts from 0. OID and IpAddress results are fixed whatever the
  // input, and a type without a case gives Null.
  const auto n = static_cast<std::uint32_t>(numeric(value));
  switch (type) {
    case AsnType::Integer:
      return static_cast<std::int32_t>(n);
    case AsnType::OctetString:
      return snmp::OctetString(std::to_string(n));
    case AsnType::ObjectIdentifier:
      return Oid{1, 3, 6, 1};
    case AsnType::IpAddress:
      return snmp::IpAddress{{1, 2, 3, 4}};
    case AsnType::Counter32:
      return snmp::Counter32{n};
    case AsnType::Gauge32:
      return snmp::Gauge32{n};
    case AsnType::TimeTicks:
      return snmp::TimeTicks{n};
    default:
      return snmp::Null{};
  }
}

// Spells each byte as two upper-case hex digits separated by spaces, e.g. "AB" gives "41 42";
// empty input gives an empty string.
std::string serial_tokens(const std::string& serial) {
  std::string tokens;
  for (const char c : serial) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
    if (!tokens.empty()) tokens += ' ';
    tokens += hex;
  }
  return tokens;
}

}  // namespace

Unit::Unit(UnitSetup setup, const MgtConfig& config, const Communities& communities)
    : setup_(std::move(setup)), config_(config), communities_(communities) {
  in_addr parsed{};
  if (inet_pton(AF_INET, setup_.address.c_str(), &parsed) == 1) {
    std::memcpy(address_.octets.data(), &parsed.s_addr, 4);
  }
  if (setup_.name.empty()) setup_.name = "term" + std::to_string(address_.octets[3]);
  // A model the configuration does not list still gets this fixed default system OID.
  sys_object_id_ = config_.sys_object_id(setup_.model).value_or(Oid{1, 3, 6, 1, 4, 1, 32473});
  build_variables();
  build_registry();
}

// Standard variables pass an empty name and stay out of names_, so text_of() and on_set() never
// see them. The value is also kept as the factory value, and a second add at the same OID replaces
// the first.
void Unit::add(std::string name, const Oid& oid, Value value, bool writable) {
  if (!name.empty()) names_[name] = oid;
  variables_[oid] = Variable{std::move(name), value, value, writable};
}

// A private variable is added only when its name resolves for this model; unresolved ones are not
// served, and text_of() or number_of() then give empty or 0.
void Unit::build_variables() {
  add("", child(kSystem, {1, 0}), snmp::OctetString(setup_.os + " (" + setup_.model + ")"), false);
  add("", child(kSystem, {2, 0}), sys_object_id_, false);
  add("", child(kSystem, {3, 0}), snmp::TimeTicks{}, false);  // read live
  add("", child(kSystem, {4, 0}), snmp::OctetString(), true);
  add("", child(kSystem, {5, 0}), snmp::OctetString(setup_.name), true);
  add("", child(kSystem, {6, 0}), snmp::OctetString(), true);
  // ifNumber matches the two rows below: 1 is the loopback, 2 the Ethernet interface with the MAC
  // as its physical address.
  add("", kIfNumber, std::int32_t{2}, false);
  const std::int32_t types[] = {kSoftwareLoopback, kEthernetCsmacd};
  const char* descriptions[] = {"lo", "eth0"};
  for (std::uint32_t i = 1; i <= 2; ++i) {
    add("", child(kIfEntry, {1, i}), static_cast<std::int32_t>(i), false);
    add("", child(kIfEntry, {2, i}), snmp::OctetString(descriptions[i - 1]), false);
    add("", child(kIfEntry, {3, i}), types[i - 1], false);
    add("", child(kIfEntry, {6, i}),
        i == 2 ? snmp::OctetString(setup_.mac.begin(), setup_.mac.end()) : snmp::OctetString(), false);
  }
  for (NamedVariable& named : private_variables(setup_)) {
    if (const auto oid = config_.resolve(named.name, setup_.model)) {
      add(named.name, *oid, std::move(named.initial), named.writable);
    }
  }
}

void Unit::build_registry() {
  registry_.set(kRegistryTop, "Software\\PRYX\\Addon\\ICA", "Build", kTypeVersion, "102");
  registry_.set(kRegistryTop, "Software\\PRYX\\Addon\\RDP", "Build", kTypeVersion, "55");
  registry_.set(kRegistryTop, "Hardware\\PRYX", "RamSize", kTypeNumber, std::to_string(setup_.ramMb));
  registry_.set(kRegistryTop, "Hardware\\PRYX", "Flash1Size", kTypeText, "16");
  registry_.set(kRegistryTop, "Hardware\\PRYX", "Flash2Size", kTypeText, "16");
  registry_.set(kRegistryTop, "Software\\PRYX", "SerialNumber", kTypeText,
                serial_tokens("TS" + mac_text(setup_.mac).substr(6)));
  registry_.set(kRegistryTop, "Platform", "Version", kTypeVersion, "5.0");
  if (setup_.kver) {
    // Vendor in the top byte, platform id in bits 8 to 15: the defaults 3 and 2 give 3<<24 | 2<<8
    // = 50332160, stored in decimal.
    const std::uint32_t kver = (setup_.vendor & 0xFFu) << 24 | (setup_.platformId & 0xFFu) << 8;
    registry_.set(kRegistryTop, "Platform", "Kver", kTypeNumber, std::to_string(kver));
  }
}

// A unit that is not on counts the request only as unanswered. Otherwise an unknown community is
// counted but the request still goes on, the PDU type is counted, and only then are faults
// checked.
Admission Unit::admit(PduType type, std::string_view community, const VarBindList& request) {
  if (!powered()) {
    count("unanswered");
    return {Admission::Kind::Drop};
  }
  if (community != communities_.set && community != communities_.get) count("bad_community");
  count(type == PduType::Get ? "gets" : type == PduType::GetNext ? "getnexts" : "sets");
  long index = 0;
  const Fault* fault = matching_fault(type, request, index);
  if (fault != nullptr && fault->kind == Fault::Kind::Silent) {
    count("unanswered");
    return {Admission::Kind::Drop};
  }
  // A Status fault answers with its status and the 1-based position of the binding it matched.
  if (fault != nullptr && fault->kind == Fault::Kind::Status) return {Admission::Kind::Fail, fault->status, index};
  return {};
}

// Ping and Set are answered directly. Get and GetNext read a variable, then every WrongType fault
// that covers reads and the answered OID retypes it in list order, each working on the previous
// result.
std::string Unit::pass(const PassRequest& request, std::vector<Effect>& effects) {
  switch (request.kind) {
    case PassRequest::Kind::Ping:
      return std::string(kPassPong);
    case PassRequest::Kind::Set:
      return write(request.oid, request.value, effects);
    default:
      break;
  }
  const PduType type = request.kind == PassRequest::Kind::Get ? PduType::Get : PduType::GetNext;
  std::optional<snmp::VarBind> bind = read(type, request.oid);
  if (!bind) return std::string(kPassNone);
  for (const Fault& fault : faults_) {
    const bool reads = fault.scope != Scope::Set;
    if (fault.kind == Fault::Kind::WrongType && reads && (!fault.under || snmp::oid_starts_with(bind->name, *fault.under))) {
      bind->value = retyped(bind->value, fault.type);
    }
  }
  return pass_variable(*bind);
}

// WrongType faults never match here. Scope Get covers GetNext too, since only Set is told apart.
// The first fault in insertion order wins. An unfiltered fault reports index 1, or 0 for an empty
// list; a filtered one reports the first binding at or below its OID, e.g. 2 when only the second
// is under it.
const Fault* Unit::matching_fault(PduType type, const VarBindList& request, long& index) const {
  for (const Fault& fault : faults_) {
    if (fault.kind == Fault::Kind::WrongType) continue;  // the back end's answers carry it
    const bool in_scope = fault.scope == Scope::Any || (fault.scope == Scope::Set) == (type == PduType::Set);
    if (!in_scope) continue;
    if (!fault.under) {
      index = request.empty() ? 0 : 1;
      return &fault;
    }
    for (std::size_t i = 0; i < request.size(); ++i) {
      if (snmp::oid_starts_with(request[i].name, *fault.under)) {
        index = static_cast<long>(i + 1);
        return &fault;
      }
    }
  }
  return nullptr;
}

std::optional<snmp::VarBind> Unit::read(PduType type, const Oid& oid) const {
  // Get needs the exact OID; GetNext takes the first variable strictly after it in the map's
  // order.
  auto it = type == PduType::Get ? variables_.find(oid) : variables_.upper_bound(oid);
  if (it == variables_.end()) return std::nullopt;
  const bool up_time = it->first == child(kSystem, {3, 0});
  // sysUpTime is computed on every read, so its stored value is never served.
  return snmp::VarBind{it->first, up_time ? Value(snmp::TimeTicks{up_time_ticks()}) : it->second.value};
}

std::string Unit::write(const Oid& oid, const std::optional<Value>& value, std::vector<Effect>& effects) {
  const auto it = variables_.find(oid);
  // Unknown and read-only variables get the same answer, and the type must equal the stored
  // value's type. The value is stored before on_set(), so it stays even when on_set() reports
  // inconsistent.
  if (it == variables_.end() || !it->second.writable) return std::string(kPassNotWritable);
  if (!value || snmp::type_of(*value) != snmp::type_of(it->second.value)) return std::string(kPassWrongType);
  it->second.value = *value;
  return on_set(it->second.name, *value, effects) ? std::string(kPassDone) : std::string(kPassInconsistent);
}

// Variables serve as parameters for one another: a manager sets the registry or transfer fields
// first, then the state or submit variable that triggers the action. Other names, and listed names
// with other numbers, only store the value and succeed.
bool Unit::on_set(const std::string& name, const Value& value, std::vector<Effect>& effects) {
  const long number = numeric(value);
  if (name == "EntOidRebootRequest") {
    if (number == kRebootNow) effects.push_back(Effect::restart());
    if (number == kShutDown) effects.push_back(Effect::shutdown());
  } else if (name == "EntOidResetFactoryDefault" && number == 1) {
    // The reset also returns the variable just set to its factory 0.
    factory_reset();
    effects.push_back(Effect::restart());
  } else if (name == "EntOidZQReboot") {
    // Any value restarts, without the cold-start trap.
    effects.push_back(Effect::restart(false));
  } else if (name == "EntOidXferSubmit" && number == 1) {
    count("transfers");
    // First the transfer's trap id, then its result code (0 = success).
    snmp::VarBindList bindings;
    if (const auto id = names_.find("EntOidXferTrapID"); id != names_.end()) {
      bindings.push_back({id->second, snmp::OctetString(text_of("EntOidXferTrapID"))});
    }
    // name resolves here because it came from a variable. The code is the injected transfer error,
    // or 0.
    bindings.push_back({names_.at(name), static_cast<std::int32_t>(transfer_error_.value_or(0))});
    const long specific = transfer_error_ ? kTransferFailed : kTransferDone;
    effects.push_back(Effect::trap(snmp::kEnterpriseSpecific, specific, std::move(bindings)));
  } else if (name == "EntOidRegistryValueState") {
    const long top = number_of("EntOidRegistryValueTopKey");
    const std::string key = text_of("EntOidRegistryValueSubKey");
    const std::string value_name = text_of("EntOidRegistryValueName");
    const long value_type = number_of("EntOidRegistryValueType");
    // Read copies the data into EntOidRegistryValueData and fails when the value is absent or has
    // another type. Write stores that variable's text. Other states do nothing.
    if (number == kRegistryRead) {
      const auto data = registry_.get(top, key, value_name, value_type);
      if (!data) return false;
      set_text("EntOidRegistryValueData", *data);
    } else if (number == kRegistryWrite) {
      registry_.set(top, key, value_name, value_type, text_of("EntOidRegistryValueData"));
    }
  } else if (name == "EntOidRegistryKeyState" && number == kEnumerateKeys) {
    const auto keys = registry_.subkeys(number_of("EntOidRegistryTopKey"), text_of("EntOidRegistrySubKey"));
    if (!keys) return false;
    std::string list;
    // Names are joined by commas without spaces; an existing key with no subkeys gives an empty
    // list and still succeeds.
    for (const auto& key : *keys) list += (list.empty() ? "" : ",") + key;
    set_text("EntOidRegistryEnumKeys", list);
  } else if (name == "EntOidRegAction" && number == kRemoveAddOn) {
    // The named registry value holds the add-on's name, and its subkey under the given key must
    // exist. keep_add_ons_ leaves the subkey in place, but the restart is queued either way.
    const long top = number_of("EntOidRegistryValueTopKey");
    const std::string key = text_of("EntOidRegistryValueSubKey");
    const auto add_on = registry_.get(top, key, text_of("EntOidRegistryValueName"), number_of("EntOidRegistryValueType"));
    if (!add_on || !registry_.subkeys(top, key + "\\" + *add_on)) return false;
    if (!keep_add_ons_) registry_.remove(top, key + "\\" + *add_on);
    effects.push_back(Effect::restart());
  } else if (name == "EntOidExecSubmitJob" && number == 1) {
    count("jobs");
  } else if (name == "EntOidAdminMessage" || name == "EntOidZQMessage") {
    count("messages");
  }
  return true;
}

bool Unit::answers_probes() const {
  if (!powered()) return false;
  for (const Fault& fault : faults_) {
    // Only an unfiltered Silent fault with scope Any hides the unit from probes.
    if (fault.kind == Fault::Kind::Silent && fault.scope == Scope::Any && !fault.under) return false;
  }
  return true;
}

void Unit::go_down(bool until_woken) {
  // holdRestart makes a restart leave the unit Off until woken, like a shutdown; the counter still
  // records what was asked for.
  power_ = until_woken || setup_.holdRestart ? Power::Off : Power::Starting;
  count(until_woken ? "shutdowns" : "restarts");
}

void Unit::come_up() {
  power_ = Power::On;
  // Up time counts from here, so sysUpTime starts again at 0 after each boot.
  started_ = std::chrono::steady_clock::now();
}

std::optional<Oid> Unit::oid_of(std::string_view name) const { return config_.resolve(name, setup_.model); }

std::optional<Value> Unit::value(const Oid& oid) const {
  const auto it = variables_.find(oid);
  if (it == variables_.end()) return std::nullopt;
  return it->second.value;
}

// Text is taken as it is; an INTEGER must parse as a 32-bit number, and a failed parse keeps the
// old value. Any other type refuses.
bool Unit::put(const Oid& oid, std::string_view text) {
  const auto it = variables_.find(oid);
  if (it == variables_.end()) return false;
  Value& value = it->second.value;
  if (std::holds_alternative<snmp::OctetString>(value)) {
    value = snmp::OctetString(text);
    return true;
  }
  if (std::holds_alternative<std::int32_t>(value)) {
    const auto number = parse_number<std::int32_t>(text);
    if (!number) return false;
    value = *number;
    return true;
  }
  return false;
}

std::string Unit::trap_server() const {
  // The first non-empty entry wins, EntOidTrapServer5 before EntOidTrapServer8.
  for (const char* name : {"EntOidTrapServer5", "EntOidTrapServer8"}) {
    const std::string server = text_of(name);
    if (!server.empty()) return server;
  }
  return {};
}

void Unit::clear_faults() {
  faults_.clear();
  transfer_error_.reset();
  keep_add_ons_ = false;
}

std::uint32_t Unit::up_time_ticks() const {
  const auto elapsed = std::chrono::steady_clock::now() - started_;
  // Hundredths of a second; the cast wraps after 2^32 ticks, about 497 days.
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 10);
}

// An unresolved name, a variable that is not text and an empty text all give an empty string.
std::string Unit::text_of(std::string_view name) const {
  const auto oid = names_.find(std::string(name));
  if (oid == names_.end()) return {};
  const auto* text = std::get_if<snmp::OctetString>(&variables_.at(oid->second).value);
  return text ? *text : std::string();
}

// 0 when the name is unresolved or the variable is not an INTEGER.
long Unit::number_of(std::string_view name) const {
  const auto oid = names_.find(std::string(name));
  return oid == names_.end() ? 0 : numeric(variables_.at(oid->second).value);
}

void Unit::set_text(std::string_view name, std::string text) {
  const auto oid = names_.find(std::string(name));
  // Does nothing for an unresolved name; otherwise the value becomes text whatever its type was.
  if (oid != names_.end()) variables_.at(oid->second).value = snmp::OctetString(std::move(text));
}

// Read-only variables keep their values; each writable one returns to the value it was added with.
void Unit::factory_reset() {
  for (auto& [oid, variable] : variables_) {
    if (variable.writable) variable.value = variable.initial;
  }
}

}  // namespace tolmira::termsim
