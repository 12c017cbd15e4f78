#pragma once
// Nostel against simulated terminals: Cobbrel's termsim fixture (units
// 127.0.0.2 and 127.0.0.104 of the model KLX4100, file logging on), with
// this server known to the terminals as 127.0.0.1 so that their traps stay
// on this machine.
#include <filesystem>
#include <string>
#include <string_view>

#include "testing/snmp/termsim_fixture.h"
#include "mgmt/termcfg/Nostel.h"

namespace nostel_testing {

inline constexpr const char* kUnitAddress = cobbrel_testing::kKlx4100Address;
inline constexpr const char* kUnitMac = cobbrel_testing::kKlx4100Mac;

class NostelTest : public cobbrel_testing::TermsimTest {
 protected:
  NostelTest();

  // The unit's variable as the simulator holds it.
  std::string UnitValue(const std::string& name) { return Value(kUnitAddress, name); }
  // Replaces the unit's variable (any variable, read-only ones too).
  void Put(const std::string& name, const std::string& value);
  // Makes the unit answer requests naming the variable with an error status.
  void FailRequests(const std::string& name, const std::string& scope = "any", int status = 5);
  // The SNMP requests the unit has answered so far.
  std::uint64_t Requests() { return Counter(kUnitAddress, "gets") + Counter(kUnitAddress, "sets"); }

  // The error log's content (file logging writes it to the TEMP folder).
  std::string ErrorLog() const;

  MacIpEntry unit_{};
};

// A MacIpEntry for a dotted address and 12 hexadecimal digits.
MacIpEntry MakeUnit(const char* address, const char* mac);

}  // namespace nostel_testing
