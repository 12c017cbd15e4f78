#pragma once
// The commands of the 8-bit Dunfrel in a test: the management service's
// parts in this process (trap listener, trap store, address table, and the
// RPC server with the service's managers) and simulated terminals whose
// traps go to that listener. Failure texts reach the error records.
#include <memory>
#include <string>
#include <vector>

#include "testing/mgmt/hovlet_fixture.h"
#include "testing/mgmt/TestService.h"

namespace dunfrel_testing {

// The MAC that commands are given unless a test names another.
inline constexpr const char* kMac = "00A0C9000001";

class CommandTest : public hovlet_testing::HovletTest {
 protected:
  CommandTest();
  ~CommandTest() override;

  // Starts the trap listener and the simulator with the units, their traps
  // sent to the listener (both in the calling thread's network namespace),
  // then the service with a range from the first unit to the last.
  void StartUnits(const std::vector<tolmira::testing::TermsimUnit>& units);
  // Serves the library and stores init_ with the range.
  void StartService(const IPRange& range);
  // The service learns the unit's address.
  static void Know(const char* address, const char* mac);

  // Runs one command through ProcCommand, "," between the parameters;
  // params null for none.
  int Run(const char* code, const char* params, const char* mac = kMac);
  // One control command of the simulator, which must succeed.
  void Control(const std::string& line);
  // The unit has been told before to send its traps to this computer, as
  // a terminal that the library set up earlier (a terminal sends none until
  // then).
  void ReportsHere(const std::string& address);
  // A variable of the unit as the simulator shows it.
  std::string Value(const std::string& address, const char* oid);

  std::unique_ptr<hovlet_testing::RunningService> service_;
};

}  // namespace dunfrel_testing
