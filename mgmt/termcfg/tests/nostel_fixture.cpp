#include "mgmt/termcfg/tests/nostel_fixture.h"

#include <arpa/inet.h>

#include "mgmt/snmp/terminal/MacIpText.h"
#include "mgmt/snmp/terminal/OwnAddress.h"
#include "platform/registry/registry.h"

namespace nostel_testing {

namespace {

constexpr const char* kErrorLogName = "errors.log";

}  // namespace

NostelTest::NostelTest() : unit_(MakeUnit(kUnitAddress, kUnitMac)) {
  using namespace tolmira::registry;
  Key key;
  EXPECT_EQ(key.create(HKEY_LOCAL_MACHINE, kServerAddressKey), ERROR_SUCCESS);
  EXPECT_EQ(key.set_string(kServerAddressValue, L"127.0.0.1"), ERROR_SUCCESS);
  // The log name set here is the one ErrorLog later reads from the temp folder.
  WriteLogSettings({std::string("MGTseterrorlog=") + kErrorLogName});
}

void NostelTest::Put(const std::string& name, const std::string& value) {
  // The command takes the form "put <address> <name> <value>" and sets a variable on the simulated
  // terminal.
  Control("put " + std::string(kUnitAddress) + " " + name + " " + value);
}

void NostelTest::FailRequests(const std::string& name, const std::string& scope, int status) {
  // The command takes the form "fault <address> status <n> <scope> under=<name>", so requests of
  // that scope on that name fail with that status.
  Control("fault " + std::string(kUnitAddress) + " status " + std::to_string(status) + " " + scope + " under=" + name);
}

std::string NostelTest::ErrorLog() const { return cobbrel_testing::ReadFile(TempFolder() / kErrorLogName); }

MacIpEntry MakeUnit(const char* address, const char* mac) {
  MacIpEntry unit{};
  // inet_addr gives the address in network byte order, which is the form the unit record holds.
  unit.ip = inet_addr(address);
  TextToMac(mac, unit.mac);
  return unit;
}

}  // namespace nostel_testing
