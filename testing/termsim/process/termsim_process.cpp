/*
 * Starts the termsim executable for a test and talks to it through a ChildProcess. The constructor
 * builds the command line from TermsimOptions, waits for the listening line and reads the ports
 * out of it. command writes one control line and reads one reply, which counters parses as
 * key=value numbers. The simulator is ended by SIGTERM through stop, or by closing its standard
 * input, which makes its control loop end.
 */
#include "testing/termsim/process/termsim_process.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace tolmira::testing {

namespace {

// Each unit's snmpd must answer first: slow on a busy machine.
constexpr std::chrono::seconds kStartTimeout{40};
// Bounds the wait for each control reply.
constexpr std::chrono::seconds kReplyTimeout{10};

std::filesystem::path from_environment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // The environment variable overrides the build-time default.
  return value != nullptr ? value : fallback;
}

std::filesystem::path termsim_executable() {
  return from_environment("TOLMIRA_BINARY_DIR", TOLMIRA_DEFAULT_BINARY_DIR) / "bin" / "termsim";
}

// "key=value" words of a line, as numbers.
std::map<std::string, std::uint64_t> number_fields(const std::string& line) {
  std::map<std::string, std::uint64_t> fields;
  std::istringstream in(line);
  for (std::string word; in >> word;) {
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) continue;
    // Words without '=' are skipped, and a value strtoull cannot read counts 0: "termsim listening
    // snmp=40001 probe=5000" gives snmp 40001 and probe 5000.
    fields[word.substr(0, equals)] = std::strtoull(word.c_str() + equals + 1, nullptr, 10);
  }
  return fields;
}

}  // namespace

std::filesystem::path termsim_fixture_mgt_ini() {
  return from_environment("TOLMIRA_SOURCE_DIR", TOLMIRA_DEFAULT_SOURCE_DIR) / "testing" / "termsim" / "MGT.INI";
}

Termsim::Termsim(const TermsimOptions& options) {
  std::vector<std::string> argv = {termsim_executable().string(), "--mgt-ini",
                                   (options.mgtIni.empty() ? termsim_fixture_mgt_ini() : options.mgtIni).string(),
                                   "--snmp-port", std::to_string(options.snmpPort)};
  // Without the port flags, the simulator takes the discovery and wake-up ports from MGT.INI.
  if (!options.mgtIniPorts) {
    argv.insert(argv.end(), {"--probe-port", std::to_string(options.probePort), "--wol-port",
                             std::to_string(options.wolPort)});
  }
  if (options.trapPort != 0) argv.insert(argv.end(), {"--trap-port", std::to_string(options.trapPort)});
  argv.insert(argv.end(), {"--trap-delay-ms", std::to_string(options.trapDelay.count())});
  for (const TermsimUnit& unit : options.units) {
    std::string setup = unit.address + "," + unit.mac + ",model=" + unit.model;
    for (const auto& setting : unit.settings) setup += "," + setting;
    argv.insert(argv.end(), {"--unit", setup});
  }
  // Extra arguments come last, so a repeated flag there overrides the ones above, since the parser
  // keeps a flag's last value.
  argv.insert(argv.end(), options.extraArguments.begin(), options.extraArguments.end());

  process_ = std::make_unique<ChildProcess>(argv);
  const auto line = process_->read_line(kStartTimeout);
  if (!line || line->rfind("termsim listening", 0) != 0) {
    throw std::runtime_error("termsim did not start listening");
  }
  const auto ports = number_fields(*line);
  // at() throws std::out_of_range when the line lacks a port.
  snmp_port_ = static_cast<std::uint16_t>(ports.at("snmp"));
  probe_port_ = static_cast<std::uint16_t>(ports.at("probe"));
  wol_port_ = static_cast<std::uint16_t>(ports.at("wol"));
}

std::string Termsim::command(std::string_view line) {
  if (!process_->write_line(line)) return {};
  return process_->read_line(kReplyTimeout).value_or("");
}

std::map<std::string, std::uint64_t> Termsim::counters(std::string_view address) {
  return number_fields(command("counters " + std::string(address)));
}

int Termsim::stop() { return process_->terminate(); }

std::optional<int> Termsim::close_control(std::chrono::milliseconds timeout) {
  // The simulator ends when its control input ends.
  process_->close_input();
  return process_->wait(timeout);
}

}  // namespace tolmira::testing
