// The operations on a terminal against simulated terminals.
#include <gtest/gtest.h>

#include <string>

#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/terminal/OwnAddress.h"
#include "mgmt/snmp/terminal/TerminalOperations.h"
#include "testing/snmp/termsim_fixture.h"
#include "platform/net/local_address.h"
#include "testing/netns/network_namespace.h"
#include "platform/registry/registry.h"
#include "platform/text/bounded_copy.h"

namespace cobbrel_testing {
namespace {

using TerminalOperations = TermsimTest;
using MacReader = int (*)(SNMPRequest*, InitStruct*, ErrorStruct*);

void SetServerAddress(const wchar_t* address) {
  using namespace tolmira::registry;
  Key key;
  ASSERT_EQ(key.create(HKEY_LOCAL_MACHINE, kServerAddressKey), ERROR_SUCCESS);
  const std::wstring text = address;
  ASSERT_EQ(key.set_value(kServerAddressValue, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

// Both readers return the fixture's KLX4100 MAC and overwrite the request's oidName: the named
// reader with "OidMacAdr", the fast one with the numeric physical-address column.
TEST_F(TerminalOperations, MacOfTheFirstEthernetInterface) {
  for (const MacReader read : {&GetSNMPMacAddress, &FastGetSNMPMacAddress}) {
    auto request = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100", "EntOidBuildNum");
    EXPECT_EQ(read(&request->req, &init_, &err_), 1) << request->req.value;
    EXPECT_STREQ(request->req.value, kKlx4100Mac);
    EXPECT_STREQ(request->req.oidName, read == &GetSNMPMacAddress ? "OidMacAdr" : ".1.3.6.1.2.1.2.2.1.6");
  }
}

TEST_F(TerminalOperations, InterfaceTablesWithoutAUsableMac) {
  struct Case {
    const char* what;
    const char* control;
    std::int32_t code;
    const char* valueTail;  // req->value after the variant's own prefix; null: a GET's detailed text
    const char* errorData;
  };
  const Case cases[] = {
      {"no interfaces", "put 127.0.0.2 .1.3.6.1.2.1.2.1.0 0", 4110, "NumInterFaceTableEntriesError",
       "NumInterFaceTableEntriesError"},
      {"no Ethernet interface", "put 127.0.0.2 .1.3.6.1.2.1.2.2.1.3.2 24", 4111,
       "EtherNetMacAdrTypeNotFoundInTableError", "EtherNetMacAdrTypeNotFoundInTableError"},
      {"interface type not readable", "fault 127.0.0.2 status 5 get under=.1.3.6.1.2.1.2.2.1.3", 4405,
       "See Error Struct", nullptr},
      {"physical address not readable", "fault 127.0.0.2 status 2 get under=.1.3.6.1.2.1.2.2.1.6", 4402, nullptr,
       nullptr},
      {"physical address of three bytes", "put 127.0.0.2 .1.3.6.1.2.1.2.2.1.6.2 ABC", 4103, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    RestartSimulator();
    Control(c.control);
    for (const MacReader read : {&GetSNMPMacAddress, &FastGetSNMPMacAddress}) {
      const bool named = read == &GetSNMPMacAddress;
      auto request = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100");
      err_ = ErrorStruct{};
      EXPECT_EQ(read(&request->req, &init_, &err_), 0) << c.what;
      EXPECT_EQ(err_.code, c.code) << c.what << ": " << request->req.value;
      // A failing reader heads req.value with its own name in parentheses.
      const std::string prefix = named ? "(GetSNMPMacAddress) " : "(FastGetSNMPMacAddress) ";
      if (c.valueTail != nullptr) {
        EXPECT_EQ(request->req.value, prefix + c.valueTail) << c.what;
      } else {
        EXPECT_EQ(std::string(request->req.value).rfind("MAC: ", 0), 0u) << c.what << ": " << request->req.value;
      }
      if (c.errorData != nullptr) {
        EXPECT_STREQ(err_.text, c.errorData) << c.what;
      }
    }
  }
}

TEST_F(TerminalOperations, AddressCheck) {
  auto same = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100");
  // err_ starts with a stale code and text, so a successful check must clear the code and write
  // its own text.
  err_ = ErrorStruct{1, 4107, "old"};
  EXPECT_EQ(IsMatchIPAddressMacAddress(&same->req, &init_, &err_), 1);
  EXPECT_EQ(err_.code, 0);
  EXPECT_STREQ(err_.text, "IsMatchIPAddressMacAddress: Match OK");

  // A lower-case MAC still matches, so the comparison ignores letter case.
  auto lower = MakeRequest(kKlx4100Address, "00a0c9000002", "KLX4100");
  EXPECT_EQ(IsMatchIPAddressMacAddress(&lower->req, &init_, &err_), 1);

  // A different MAC gives 0, yet err_ reads as a successful query: a mismatch is a result, not an
  // error.
  auto other = MakeRequest(kKlx4100Address, kKlx6100Mac, "KLX4100");
  err_ = ErrorStruct{1, 4107, "old"};
  EXPECT_EQ(IsMatchIPAddressMacAddress(&other->req, &init_, &err_), 0);
  EXPECT_EQ(err_.code, 0);
  EXPECT_STREQ(err_.text, "IsMatchIPAddressMacAddress: Match OK");

  // Only an unanswered query makes the check fail with an error code; kSilentTimeoutMs bounds the
  // wait for the silent unit.
  Control("fault 127.0.0.2 silent");
  init_.SNMPQRYTIMEOUT = kSilentTimeoutMs;
  EXPECT_EQ(IsMatchIPAddressMacAddress(&same->req, &init_, &err_), 0);
  EXPECT_EQ(err_.code, 4107);
}

TEST_F(TerminalOperations, AliveTest) {
  // The alive test's own timeout and retry are set through the misc values.
  SetMiscValue("AltDURSNMPTimeout", "300");
  SetMiscValue("AltDURSNMPRetry", "0");
  auto request = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100");
  EXPECT_EQ(DoesUnitRespond(&request->req, &init_, &err_), 1);
  EXPECT_EQ(err_.code, 0);
  EXPECT_STREQ(err_.text, "DoesUnitRespond: SNMP Response OK");
  // A successful alive test leaves the queried value in req.value.
  EXPECT_STREQ(request->req.value, "0430.001");

  // SNMP silent, the address answers ping: alive, with the GET's error kept.
  Control("fault 127.0.0.2 silent");
  // The copy shows that the alternate timeout and retry are not left behind in the caller's init.
  const InitStruct before = init_;
  EXPECT_EQ(DoesUnitRespond(&request->req, &init_, &err_), 1);
  EXPECT_EQ(err_.code, 4107);
  EXPECT_EQ(init_.SNMPQRYTIMEOUT, before.SNMPQRYTIMEOUT);
  EXPECT_EQ(init_.SNMPQRYRTRY, before.SNMPQRYRTRY);
}

TEST_F(TerminalOperations, AliveTestOfAnAddressThatAnswersNothing) {
  SetMiscValue("AltDURSNMPTimeout", "300");
  tolmira::net::testing::NetworkNamespace netns;
  // Echo replies are switched off inside the new namespace, where nothing answers SNMP either, so
  // the ping failure's code and text are what remain in err_.
  netns.run({"/usr/sbin/sysctl", "-q", "-w", "net.ipv4.icmp_echo_ignore_all=1"});
  auto request = MakeRequest("127.0.0.1", kKlx4100Mac, "KLX4100");
  EXPECT_EQ(netns.inside([&] { return DoesUnitRespond(&request->req, &init_, &err_); }), 0);
  EXPECT_EQ(err_.code, 4011);
  EXPECT_STREQ(err_.text, "MGTPing: Ping Fail, No Error, IP: 127.0.0.1");
}

TEST_F(TerminalOperations, TrapDestination) {
  // With a server address in the registry, the KLX4100 gets it in trap slot 5; the KLX6100 gets
  // slot 8 plus a queued job that restarts its SNMP service.
  SetServerAddress(L"127.0.0.1");
  auto klx4100 = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100");
  EXPECT_EQ(SetTerminalTrapServerEntry(&klx4100->req, &init_, &err_), 1) << klx4100->req.value;
  EXPECT_EQ(Value(kKlx4100Address, "EntOidTrapServer5"), "127.0.0.1");

  auto klx6100 = MakeRequest(kKlx6100Address, kKlx6100Mac, "KLX6100");
  EXPECT_EQ(SetTerminalTrapServerEntry(&klx6100->req, &init_, &err_), 1) << klx6100->req.value;
  EXPECT_EQ(Value(kKlx6100Address, "EntOidTrapServer8"), "127.0.0.1");
  EXPECT_EQ(Value(kKlx6100Address, "EntOidExecId"), "SetTrapSvr8");
  EXPECT_EQ(Value(kKlx6100Address, "EntOidExecParam"), "/c net stop snmp && net start snmp");
  EXPECT_EQ(Value(kKlx6100Address, "EntOidExecAppAttribute"), "2");
  EXPECT_EQ(Counter(kKlx6100Address, "jobs"), 1u);

  // A failing SET stops the sequence.
  Control("fault 127.0.0.3 status 5 set under=EntOidExecAppPathName");
  Control("put 127.0.0.3 EntOidExecParam none");
  EXPECT_EQ(SetTerminalTrapServerEntry(&klx6100->req, &init_, &err_), 0);
  EXPECT_EQ(err_.code, 4605);
  EXPECT_EQ(Value(kKlx6100Address, "EntOidExecParam"), "none");

  // The model match is case-sensitive; other or empty models are refused with 0 while err_ stays
  // untouched.
  for (const char* model : {"klx4100", "ZR5500", ""}) {
    auto other = MakeRequest(kKlx4100Address, kKlx4100Mac, model);
    err_ = ErrorStruct{7, 7, "kept"};
    EXPECT_EQ(SetTerminalTrapServerEntry(&other->req, &init_, &err_), 0) << model;
    EXPECT_EQ(err_.code, 7) << model;
    EXPECT_STREQ(err_.text, "kept") << model;
  }
}

// Without a registry address set in this test, the trap destination falls back to this host's own
// IPv4 address, or fails with 4001 and "GetOwnIp" when none is found.
TEST_F(TerminalOperations, TrapDestinationFromTheInterfaces) {
  auto request = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100");
  const auto own = tolmira::net::local_ipv4_text();
  EXPECT_EQ(SetTerminalTrapServerEntry(&request->req, &init_, &err_), own ? 1 : 0);
  if (own) {
    EXPECT_EQ(Value(kKlx4100Address, "EntOidTrapServer5"), *own);
  } else {
    EXPECT_EQ(err_.code, 4001);
    EXPECT_STREQ(err_.text, "GetOwnIp");
  }
}

// The FTP server and account come from init_ while xfer leaves them empty.
TEST_F(TerminalOperations, FileTransferProgramming) {
  tolmira::text::copy_bounded(init_.FTPPATH, "ftp.example.test");
  tolmira::text::copy_bounded(init_.FTPUSR, "mgtftp");
  tolmira::text::copy_bounded(init_.FTPPWD, "ftp-secret");
  XferStruct xfer{};
  tolmira::text::copy_bounded(xfer.source, "fw/klx4100.bin");
  tolmira::text::copy_bounded(xfer.destName, "A:\\klx4100.bin");

  auto request = MakeRequest(kLongAddress, kLongAddressMac, "KLX4100");
  ASSERT_EQ(SetSNMPUpDownLoadFile(&request->req, &xfer, kXferDownload, kXferFirmware, &init_, &err_), 1)
      << request->req.value;
  // Each transfer column is written and the table submitted once; kXferDownload is written as
  // direction 1 and kXferFirmware as type 0.
  const std::pair<const char*, const char*> expected[] = {
      {"EntOidNumDLEntries", "1"},         {"EntOidXferTrapID", "DLF27.0.0.104"},
      {"EntOidXferDirection", "1"},        {"EntOidXferSource", "fw/klx4100.bin"},
      {"EntOidXferDest", "A:\\klx4100.bin"}, {"EntOidXferType", "0"},
      {"EntOidXferProtocol", "0"},         {"EntOidXferServer", "ftp.example.test"},
      {"EntOidXferUserName", "mgtftp"},    {"EntOidXferPassWord", "ftp-secret"},
      {"EntOidXferImediate", "0"},         {"EntOidXferSubmit", "1"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(Value(kLongAddress, name), value) << name;
  EXPECT_EQ(Counter(kLongAddress, "transfers"), 1u);

  // Server, user and password set in xfer replace init_'s FTP settings.
  tolmira::text::copy_bounded(xfer.server, "10.9.8.7");
  tolmira::text::copy_bounded(xfer.user, "own");
  tolmira::text::copy_bounded(xfer.password, "own-secret");
  auto upload = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100");
  // An upload is written as direction 0 with the trap ID prefix "ULF", and transfer type 7 is
  // written as 1.
  ASSERT_EQ(SetSNMPUpDownLoadFile(&upload->req, &xfer, kXferUpload, 7, &init_, &err_), 1);
  EXPECT_EQ(Value(kKlx4100Address, "EntOidXferTrapID"), "ULF127.0.0.2");
  EXPECT_EQ(Value(kKlx4100Address, "EntOidXferDirection"), "0");
  EXPECT_EQ(Value(kKlx4100Address, "EntOidXferType"), "1");
  EXPECT_EQ(Value(kKlx4100Address, "EntOidXferServer"), "10.9.8.7");
  EXPECT_EQ(Value(kKlx4100Address, "EntOidXferPassWord"), "own-secret");
}

TEST_F(TerminalOperations, FileTransferStopsAtTheFirstFailure) {
  // The direction set fails, so the earlier trap ID is written, the later source is not, and no
  // transfer is counted.
  Control("fault 127.0.0.2 status 3 set under=EntOidXferDirection");
  XferStruct xfer{};
  tolmira::text::copy_bounded(xfer.source, "cfg/term.cfg");
  auto request = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100");
  EXPECT_EQ(SetSNMPUpDownLoadFile(&request->req, &xfer, kXferDownload, kXferConfiguration, &init_, &err_), 0);
  EXPECT_EQ(err_.code, 4603);
  EXPECT_STREQ(err_.text, "EntOidXferDirection");
  EXPECT_EQ(Value(kKlx4100Address, "EntOidXferTrapID"), "DLF127.0.0.2");
  EXPECT_EQ(Value(kKlx4100Address, "EntOidXferSource"), "");
  EXPECT_EQ(Counter(kKlx4100Address, "transfers"), 0u);
}

TEST_F(TerminalOperations, RegistryValueAndKeyList) {
  auto request = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100");
  // An add-on's build is a value of type 3; the terminal reads a value only
  // with its own type.
  ASSERT_EQ(GetSNMPRegistryValue(&request->req, 2, "Software\\PRYX\\Addon\\ICA", "Build", 3, &init_, &err_), 1)
      << request->req.value;
  EXPECT_STREQ(request->req.value, "102");
  EXPECT_EQ(Value(kKlx4100Address, "EntOidRegistryValueType"), "3");
  EXPECT_EQ(GetSNMPRegistryValue(&request->req, 2, "Software\\PRYX\\Addon\\ICA", "Build", 1, &init_, &err_), 0);
  ASSERT_EQ(GetSNMPRegistryEnum(&request->req, 2, "Software\\PRYX\\Addon", &init_, &err_), 1) << request->req.value;
  // The key list comes back as subkey names joined by commas.
  EXPECT_STREQ(request->req.value, "ICA,RDP");
}

TEST_F(TerminalOperations, RegistryFailuresGoToTheDebugLog) {
  // Registry failures write the failing call, the unit's MAC and address, and the subkey (with the
  // value name) to the debug log; the value's lines end in CRLF, the enum's subkey line in a bare
  // LF.
  WriteLogSettings({"MGTdebuglog=debug.log"});
  auto request = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100");
  EXPECT_EQ(GetSNMPRegistryValue(&request->req, 2, "Software\\PRYX", "NoSuchValue", 1, &init_, &err_), 0);
  EXPECT_EQ(err_.code, 4603);  // the terminal's snmpd answers the refused read with badValue
  EXPECT_EQ(GetSNMPRegistryEnum(&request->req, 2, "Software\\Nowhere", &init_, &err_), 0);
  const std::string log = ReadFile(TempFolder() / "debug.log");
  EXPECT_NE(log.find("GetSNMPRegistryValue: Failure:\r\nMAC: 00A0C9000002 IP: 127.0.0.2\r\n"), std::string::npos);
  EXPECT_NE(log.find("SubKey: Software\\PRYX Name: NoSuchValue"), std::string::npos);
  EXPECT_NE(log.find("GetSNMPRegistryEnum: Failure:\r\nMAC: "), std::string::npos);
  EXPECT_NE(log.find("SubKey: Software\\Nowhere\n"), std::string::npos);
}

TEST_F(TerminalOperations, AddOnRemoval) {
  auto request = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100");
  // Removal writes the add-on name and action 3, then requests a reboot; oidName is left at the
  // last variable set.
  ASSERT_EQ(DeleteSNMPAddOn(&request->req, 2, "Software\\PRYX\\Addon", "Remove", "ICA", &init_, &err_), 1)
      << request->req.value;
  EXPECT_EQ(Value(kKlx4100Address, "EntOidRegistryValueData"), "ICA");
  EXPECT_EQ(Value(kKlx4100Address, "EntOidRegAction"), "3");
  EXPECT_EQ(Value(kKlx4100Address, "EntOidRebootRequest"), "1");
  EXPECT_STREQ(request->req.oidName, "EntOidRebootRequest");
}

TEST_F(TerminalOperations, AddOnRemovalRequestsTheRebootAfterAnUnansweredAction) {
  struct Case {
    const char* fault;
    std::int32_t actionCode;
  };
  // The removal's own settings: no retry, one second.
  SetMiscValue("AltDAOSNMPRetry", "0");
  SetMiscValue("AltDAOSNMPTimeout", "1");
  // The reboot request restarts the unit a moment later: a fresh simulator
  // for every case.
  for (const Case& c : {Case{"silent set", 4307}, Case{"status 5 set", 4605}}) {
    RestartSimulator();
    Control(std::string("fault 127.0.0.2 ") + c.fault + " under=EntOidRegAction");
    auto request = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100");
    const InitStruct before = init_;
    EXPECT_EQ(DeleteSNMPAddOn(&request->req, 2, "Software\\PRYX\\Addon", "Remove", "RDP", &init_, &err_), 1)
        << c.fault << ": " << request->req.value;
    EXPECT_EQ(err_.code, c.actionCode) << c.fault;
    EXPECT_EQ(Value(kKlx4100Address, "EntOidRebootRequest"), "1") << c.fault;
    EXPECT_EQ(init_.SNMPQRYTIMEOUT, before.SNMPQRYTIMEOUT);
  }
  // Any other failure of the action ends the removal there.
  RestartSimulator();
  // A status-3 failure returns 0 before the reboot request, which stays 0.
  Control("fault 127.0.0.2 status 3 set under=EntOidRegAction");
  auto request = MakeRequest(kKlx4100Address, kKlx4100Mac, "KLX4100");
  EXPECT_EQ(DeleteSNMPAddOn(&request->req, 2, "Software\\PRYX\\Addon", "Remove", "RDP", &init_, &err_), 0);
  EXPECT_EQ(err_.code, 4603);
  EXPECT_EQ(Value(kKlx4100Address, "EntOidRebootRequest"), "0");
}

}  // namespace
}  // namespace cobbrel_testing
