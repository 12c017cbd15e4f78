// The simulator's building blocks without sockets: MGT.INI resolution, the datagram
// codecs, the terminal registry, the command line and a unit answering
// requests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/temp_root.h"
#include "testing/termsim/wire/datagrams.h"
#include "testing/termsim/unit/mgt_config.h"
#include "testing/termsim/options.h"
#include "testing/termsim/unit/simulated_registry.h"
#include "testing/termsim/process/termsim_process.h"
#include "testing/termsim/unit/unit.h"

namespace tolmira::termsim {
namespace {

using snmp::Oid;
using snmp::PduType;
using snmp::VarBindList;

// Every test reads the same fixture MGT.INI, and the expected values below depend on its contents.
MgtConfig fixture() { return MgtConfig(testing::termsim_fixture_mgt_ini()); }

// The sysObjectID bases the fixture gives these two models; product-specific names resolve under
// them, as the first cases show.
const Oid kKlx4100 = {1, 3, 6, 1, 4, 1, 32473, 1, 1, 1};
const Oid kKlx6100 = {1, 3, 6, 1, 4, 1, 32473, 1, 1, 2};

// Appends ids to a copy of base, e.g. under(kKlx4100, {1, 1, 0}) gives
// 1.3.6.1.4.1.32473.1.1.1.1.1.0.
Oid under(const Oid& base, std::initializer_list<std::uint32_t> ids) {
  Oid oid = base;
  oid.insert(oid.end(), ids);
  return oid;
}

TEST(MgtConfig, ResolvesNamesAsTheManagementCodeDoes) {
  const MgtConfig config = fixture();
  struct Case {
    const char* name;
    const char* model;
    std::optional<Oid> want;
  };
  // One table covers the rules: a standard name, a model-specific name under each model's base, a
  // name the model marks N/A, a case mismatch, an unknown model or name, and a dotted OID taken
  // literally.
  const Case cases[] = {
      {"OidMacAdr", "KLX4100", Oid{1, 3, 6, 1, 2, 1, 2, 2, 1, 6}},
      {"EntOidBuildNum", "KLX4100", under(kKlx4100, {1, 1, 0})},
      {"EntOidBuildNum", "KLX6100", under(kKlx6100, {1, 1, 0})},
      {"EntOidTrapServer5", "KLX4100", under(kKlx4100, {2, 8, 0})},  // PRODUCTSPECIFIC
      {"EntOidTrapServer5", "KLX6100", std::nullopt},                 // N/A for that model
      {"EntOidTrapServer8", "KLX6100", under(kKlx6100, {2, 9, 0})},
      {"entoidbuildnum", "KLX4100", Oid{1, 1, 0}},  // found, but the prefix rule is case-sensitive
      {"EntOidBuildNum", "NOMODEL", std::nullopt},  // no [SysObjID] entry
      {"NoSuchName", "KLX4100", std::nullopt},
      {".1.3.6.1.2.1.1.5.0", "KLX4100", Oid{1, 3, 6, 1, 2, 1, 1, 5, 0}},
  };
  // The message names the failing case, since one loop checks them all.
  for (const Case& c : cases) EXPECT_EQ(config.resolve(c.name, c.model), c.want) << c.name << " " << c.model;
  EXPECT_EQ(config.probe_port(), 2343);
  EXPECT_EQ(config.wol_port(), 2344);
  EXPECT_EQ(config.zq_community(), "zqcomm");
}

// A port value that is not a number, or is above 65535, falls back to the default, which here
// equals the fixture's own ports.
TEST(MgtConfig, SentinelAndMissingPortsFallBack) {
  const testing::TempRoot root;
  const std::filesystem::path file = root.path() / "MGT.INI";
  std::ofstream(file) << "[PORTS]\nPrivProtPORT=NoneNoneNone\nWOLPORT=70000\n[oid]\nX = .1.2 \n";
  const MgtConfig config(file);
  EXPECT_EQ(config.probe_port(), 2343);
  EXPECT_EQ(config.wol_port(), 2344);
  // Name lookup ignores case and the value's surrounding spaces are dropped, so "X = .1.2 " is
  // found as x.
  EXPECT_EQ(config.resolve("x", "M"), (Oid{1, 2}));
  // A two-character input gives one character; a one-character input, or characters it cannot
  // read, give nothing.
  EXPECT_EQ(unscramble("9E"), std::string("a"));
  EXPECT_FALSE(unscramble("9"));
  EXPECT_FALSE(unscramble("ZZ"));
}

// Probe recognition, reply building and magic packets for one MAC; probe and reply bytes are
// compared whole.
TEST(Datagrams, ProbeReplyAndMagicPacket) {
  const Mac mac{0x00, 0xA0, 0xC9, 0x12, 0x34, 0x56};
  EXPECT_TRUE(is_discovery_probe(std::string("PryxyrP\x01\x01\x00\x00", 11)));
  EXPECT_FALSE(is_discovery_probe("PryxyrX"));
  // The reply's last six bytes are the MAC itself.
  EXPECT_EQ(discovery_reply(mac), std::string("PryxyrP\x01\x02\x00\x00\x00\xA0\xC9\x12\x34\x56", 17));

  const std::string packet = magic_packet(mac);
  // A magic packet has a fixed size and its target reads back as the same MAC.
  ASSERT_EQ(packet.size(), kMagicPacketSize);
  EXPECT_EQ(magic_packet_target(packet), mac);
  std::string broken = packet;
  // A single flipped bit, a packet one byte short, and a wrong first byte each make the packet
  // unreadable.
  broken[50] ^= 1;
  EXPECT_FALSE(magic_packet_target(broken));
  EXPECT_FALSE(magic_packet_target(packet.substr(1)));
  EXPECT_FALSE(magic_packet_target(std::string(kMagicPacketSize, '\xFF').replace(0, 1, "\xFE")));
}

// MACs parse with or without colon or dash separators and in either case, and print back as 12
// upper-case hex digits with no separators.
TEST(Datagrams, MacText) {
  const Mac mac{0x00, 0xA0, 0xC9, 0x12, 0x34, 0x56};
  EXPECT_EQ(parse_mac("00A0C9123456"), mac);
  EXPECT_EQ(parse_mac("00a0c9123456"), mac);
  EXPECT_EQ(parse_mac("00:A0:C9:12:34:56"), mac);
  EXPECT_EQ(parse_mac("00-A0-C9-12-34-56"), mac);
  // Rejected: empty, one digit short, one digit too many, a non-hex digit, and separators out of
  // place.
  for (const char* bad : {"", "00A0C912345", "00A0C91234567", "00A0C912345G", "00A:0C9:12:34:56"}) {
    EXPECT_FALSE(parse_mac(bad)) << bad;
  }
  EXPECT_EQ(mac_text(mac), "00A0C9123456");
}

// Keys and value names match regardless of case, but the value type and the top key must match
// exactly.
TEST(TerminalRegistry, KeysValuesAndSubkeysIgnoreCase) {
  TerminalRegistry registry;
  registry.set(2, "Software\\PRYX\\Addon\\ICA", "Build", 3, "102");
  registry.set(2, "Software\\PRYX\\Addon\\RDP", "Build", 3, "55");
  registry.set(2, "Software\\PRYX", "SerialNumber", 1, "54 53");
  EXPECT_EQ(registry.get(2, "software\\pryx\\addon\\ica", "BUILD", 3), "102");
  // The value stored as type 3 is not found when asked as type 1.
  EXPECT_FALSE(registry.get(2, "software\\pryx\\addon\\ica", "BUILD", 1));
  EXPECT_FALSE(registry.get(1, "Software\\PRYX\\Addon\\ICA", "Build", 3));
  // subkeys lists direct children one level deep, in their stored spelling: Software gives only
  // PRYX.
  EXPECT_EQ(registry.subkeys(2, "Software\\Pryx\\AddOn"), (std::vector<std::string>{"ICA", "RDP"}));
  EXPECT_EQ(registry.subkeys(2, "Software"), (std::vector<std::string>{"PRYX"}));
  // A missing key gives no list at all, not an empty one.
  EXPECT_FALSE(registry.subkeys(2, "Software\\Other"));
  // remove also ignores case, and gives false once the key is gone.
  EXPECT_TRUE(registry.remove(2, "Software\\Pryx\\AddOn\\ica"));
  EXPECT_EQ(registry.subkeys(2, "Software\\PRYX\\Addon"), (std::vector<std::string>{"RDP"}));
  EXPECT_FALSE(registry.remove(2, "Software\\Pryx\\AddOn\\ICA"));
}

// Parses two units, one with every optional key=value field, and checks each field and port; then
// each listed mistake must fail to parse.
TEST(CommandLine, UnitsPortsAndMistakes) {
  const auto parsed = parse_command_line({"--mgt-ini", "MGT.INI", "--unit", "127.0.0.2,00A0C9000002",
                                          "--unit", "127.0.0.3,00A0C9000003,model=ZR5500,name=zq1,ram=32,vendor=6,"
                                          "platformid=0,platform=KORRIN,domain=corp.example,kver=none,restart=held",
                                          "--snmp-port", "0", "--probe-port", "0",
                                          "--trap-port", "16162", "--trap-delay-ms", "1500", "--no-control"});
  ASSERT_TRUE(parsed.commandLine) << parsed.error;
  const SimOptions& options = parsed.commandLine->options;
  ASSERT_EQ(options.units.size(), 2u);
  EXPECT_EQ(options.units[1].model, "ZR5500");
  EXPECT_EQ(options.units[1].name, "zq1");
  EXPECT_EQ(options.units[1].ramMb, 32u);
  EXPECT_EQ(options.units[1].vendor, 6u);
  EXPECT_EQ(options.units[1].platformId, 0u);
  EXPECT_EQ(options.units[1].platform, "KORRIN");
  EXPECT_EQ(options.units[1].domain, "corp.example");
  // kver=none clears kver, which is set when not given; restart=held sets holdRestart.
  EXPECT_FALSE(options.units[1].kver);
  EXPECT_TRUE(options.units[0].kver);
  EXPECT_TRUE(options.units[1].holdRestart);
  EXPECT_FALSE(options.units[0].holdRestart);
  // Port 0 means a free port; --wol-port not given leaves wolPort empty, so MGT.INI decides it.
  EXPECT_EQ(options.snmpPort, 0);
  EXPECT_EQ(options.probePort, 0);
  EXPECT_FALSE(options.wolPort);
  EXPECT_EQ(options.trapPort, 16162);
  EXPECT_EQ(options.trapDelay, std::chrono::milliseconds(1500));
  EXPECT_FALSE(parsed.commandLine->control);

  // Each of these fails: a missing required option, a unit without a MAC, an unknown unit field, a
  // port above 65535, an unknown option, and an option with no value.
  const std::vector<std::vector<std::string>> mistakes = {
      {"--unit", "127.0.0.2,00A0C9000002"},                            // no MGT.INI
      {"--mgt-ini", "MGT.INI"},                                        // no unit
      {"--mgt-ini", "MGT.INI", "--unit", "127.0.0.2"},                 // no MAC
      {"--mgt-ini", "MGT.INI", "--unit", "127.0.0.2,00A0C9000002,colour=red"},
      {"--mgt-ini", "MGT.INI", "--unit", "127.0.0.2,00A0C9000002", "--snmp-port", "65536"},
      {"--mgt-ini", "MGT.INI", "--unit", "127.0.0.2,00A0C9000002", "--bogus", "1"},
      {"--mgt-ini"},
  };
  for (const auto& arguments : mistakes) EXPECT_FALSE(parse_command_line(arguments).commandLine);
}

// Drives one Unit directly as snmpd's back end would, without sockets; the helpers build requests
// and expected answers in the pass_persist text format.
class UnitRequests : public ::testing::Test {
 protected:
  Oid oid(const char* name) { return *unit.oid_of(name); }
  // snmpd's question to the back end, and its answer.
  std::string pass(PassRequest::Kind kind, const Oid& name, std::optional<snmp::Value> value = std::nullopt) {
    // Cleared before each call, so effects holds only what that call produced.
    effects.clear();
    return unit.pass({kind, name, std::move(value)}, effects);
  }
  // A SET of one named variable.
  std::string set(const char* name, snmp::Value value) { return pass(PassRequest::Kind::Set, oid(name), value); }
  // The answer that a GET of the variable with this value gives.
  static std::string holds(const Oid& name, snmp::Value value) { return pass_variable({name, std::move(value)}); }
  std::string get(const char* name) { return pass(PassRequest::Kind::Get, oid(name)); }
  std::string text(const char* name, const char* value) { return holds(oid(name), snmp::OctetString(value)); }

  // The answer every successful SET below is expected to give.
  const std::string done{kPassDone};
  MgtConfig config = fixture();
  static UnitSetup setup() {
    UnitSetup unit;
    unit.address = "127.0.0.2";
    unit.mac = {0x00, 0xA0, 0xC9, 0, 0, 2};
    unit.name = "term7.corp.example";
    return unit;
  }
  // A unit with only an address, MAC and name set and no communities given; every other value is
  // its default.
  Unit unit{setup(), config, {}};
  std::vector<Effect> effects;
};

// GET, GETNEXT and PING answers for table and scalar variables, then error answers, then community
// checks on admission.
TEST_F(UnitRequests, TheBackEndAnswersForEveryVariable) {
  const Oid if_type_2 = {1, 3, 6, 1, 2, 1, 2, 2, 1, 3, 2};
  const Oid if_phys_2 = {1, 3, 6, 1, 2, 1, 2, 2, 1, 6, 2};
  EXPECT_EQ(pass(PassRequest::Kind::Ping, {}), kPassPong);
  EXPECT_EQ(pass(PassRequest::Kind::Get, if_type_2), holds(if_type_2, std::int32_t{6}));
  // An octet string value is written as space-separated upper-case hex, here the unit's MAC.
  EXPECT_EQ(pass(PassRequest::Kind::Get, if_phys_2), ".1.3.6.1.2.1.2.2.1.6.2\noctet\n00 A0 C9 00 00 02\n");
  EXPECT_EQ(get("OidSysName"), text("OidSysName", "term7.corp.example"));
  EXPECT_EQ(get("EntOidBuildNum"), text("EntOidBuildNum", "0430.001"));
  EXPECT_EQ(get("EntOidDomainName"), text("EntOidDomainName", "branch.example"));
  // GETNEXT from 1.3.6.1.2.1.1.4 yields the contact variable, empty by default.
  EXPECT_EQ(pass(PassRequest::Kind::GetNext, Oid{1, 3, 6, 1, 2, 1, 1, 4}), text("OidSysContact", ""));

  struct Case {
    const char* what;
    PassRequest::Kind kind;
    Oid name;
    std::optional<snmp::Value> value;
    std::string_view answer;
  };
  // Unknown variables get kPassNone on GET and GETNEXT but kPassNotWritable on SET; a string, or
  // no readable value, for an integer variable is the wrong type.
  const Case cases[] = {
      {"unknown variable", PassRequest::Kind::Get, Oid{1, 3, 6, 1, 9}, std::nullopt, kPassNone},
      {"next after the last", PassRequest::Kind::GetNext, Oid{2}, std::nullopt, kPassNone},
      {"read-only variable", PassRequest::Kind::Set, oid("EntOidBuildNum"), snmp::OctetString("1"), kPassNotWritable},
      {"unknown variable set", PassRequest::Kind::Set, Oid{1, 3, 6, 1, 9}, std::int32_t{1}, kPassNotWritable},
      {"wrong type", PassRequest::Kind::Set, oid("EntOidDHCPEnable"), snmp::OctetString("1"), kPassWrongType},
      {"unreadable value", PassRequest::Kind::Set, oid("EntOidDHCPEnable"), std::nullopt, kPassWrongType},
  };
  for (const Case& c : cases) EXPECT_EQ(pass(c.kind, c.name, c.value), c.answer) << c.what;
  EXPECT_EQ(get("EntOidDHCPEnable"), holds(oid("EntOidDHCPEnable"), std::int32_t{1}));  // nothing changed

  // A community the unit does not know is counted and left to snmpd.
  EXPECT_EQ(unit.admit(PduType::Get, "wrong", {{if_type_2, snmp::Null{}}}).kind, Admission::Kind::Forward);
  EXPECT_EQ(unit.admit(PduType::Get, "public", {{if_type_2, snmp::Null{}}}).kind, Admission::Kind::Forward);
  // Only the wrong community counts as bad, while both GETs are counted.
  EXPECT_EQ(unit.counters().at("bad_community"), 1u);
  EXPECT_EQ(unit.counters().at("gets"), 2u);
}

// A status fault fails only SETs, a wrong-type fault changes only matching variables, and a silent
// fault drops every request and probe.
TEST_F(UnitRequests, FaultsSilenceFailOrRetypeTheMatchingRequests) {
  const VarBindList custom = {{oid("EntOidCustomField1"), snmp::OctetString("x")}};
  unit.add_fault({Fault::Kind::Status, 5, {}, Scope::Set, std::nullopt});
  const Admission failed = unit.admit(PduType::Set, "private", custom);
  EXPECT_EQ(failed.kind, Admission::Kind::Fail);
  EXPECT_EQ(failed.status, 5);
  // The error index is 1, the first and only binding.
  EXPECT_EQ(failed.index, 1);
  EXPECT_EQ(unit.admit(PduType::Get, "public", custom).kind, Admission::Kind::Forward);  // GETs unaffected

  unit.clear_faults();
  // Scoped to GETs under OidMacAdr: another variable is untouched, while the MAC column's entry 2
  // comes back as a Counter32 of 0.
  unit.add_fault({Fault::Kind::WrongType, 0, snmp::AsnType::Counter32, Scope::Get, oid("OidMacAdr")});
  EXPECT_EQ(get("EntOidBuildNum"), text("EntOidBuildNum", "0430.001"));
  EXPECT_EQ(pass(PassRequest::Kind::Get, under(oid("OidMacAdr"), {2})), holds(under(oid("OidMacAdr"), {2}), snmp::Counter32{0}));

  // Scope::Any with no OID silences every request, answers_probes follows it, and clear_faults
  // restores both.
  unit.add_fault({Fault::Kind::Silent, 0, {}, Scope::Any, std::nullopt});
  EXPECT_EQ(unit.admit(PduType::Get, "public", custom).kind, Admission::Kind::Drop);
  EXPECT_FALSE(unit.answers_probes());
  unit.clear_faults();
  EXPECT_TRUE(unit.answers_probes());
}

// SETs that become effects: reboot value 1 restarts with a start trap, value 2 shuts down, and a
// transfer submit queues a trap.
TEST_F(UnitRequests, RestartShutdownAndTransfersBecomeEffects) {
  EXPECT_EQ(set("EntOidRebootRequest", std::int32_t{1}), done);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].kind, Effect::Kind::Restart);
  EXPECT_TRUE(effects[0].startTrap);
  EXPECT_EQ(set("EntOidRebootRequest", std::int32_t{2}), done);
  EXPECT_EQ(effects.at(0).kind, Effect::Kind::Shutdown);

  EXPECT_EQ(set("EntOidXferTrapID", snmp::OctetString("DLF0.0.0.2")), done);
  EXPECT_EQ(set("EntOidXferSubmit", std::int32_t{1}), done);
  ASSERT_EQ(effects.size(), 1u);
  // Generic 6 is the SNMPv1 enterprise-specific trap type; the bindings carry the transfer id and
  // the submit variable reset to 0.
  EXPECT_EQ(effects[0].generic, 6);
  EXPECT_EQ(effects[0].specific, 5);
  EXPECT_EQ(effects[0].bindings, (VarBindList{{oid("EntOidXferTrapID"), snmp::OctetString("DLF0.0.0.2")},
                                              {oid("EntOidXferSubmit"), std::int32_t{0}}}));
  // With a transfer error set, the specific type becomes 6 and the second binding carries the
  // error code.
  unit.set_transfer_error(7);
  EXPECT_EQ(set("EntOidXferSubmit", std::int32_t{1}), done);
  EXPECT_EQ(effects.at(0).specific, 6);
  EXPECT_EQ(effects.at(0).bindings.at(1).value, snmp::Value(std::int32_t{7}));
}

// A registry value is read through a sequence of SETs followed by a GET of the data variable; the
// read succeeds only when the asked type matches the stored one.
TEST_F(UnitRequests, RegistryValuesAreReadWithTheirOwnType) {
  // Read a value: top key, key, name, type, then state 3; the data follows.
  const auto read = [&](const char* key, const char* name, std::int32_t type) {
    EXPECT_EQ(set("EntOidRegistryValueTopKey", std::int32_t{2}), done);
    EXPECT_EQ(set("EntOidRegistryValueSubKey", snmp::OctetString(key)), done);
    EXPECT_EQ(set("EntOidRegistryValueName", snmp::OctetString(name)), done);
    EXPECT_EQ(set("EntOidRegistryValueType", type), done);
    return set("EntOidRegistryValueState", std::int32_t{3});
  };
  EXPECT_EQ(read("Software\\PRYX\\Addon\\ICA", "Build", 3), done);
  EXPECT_EQ(get("EntOidRegistryValueData"), text("EntOidRegistryValueData", "102"));
  // Vendor 3 and platform 2: 0x03000200.
  EXPECT_EQ(read("Platform", "Kver", 2), done);
  EXPECT_EQ(get("EntOidRegistryValueData"), text("EntOidRegistryValueData", "50332160"));
  // These values exist and are read without comparing their data.
  EXPECT_EQ(read("Hardware\\PRYX", "RamSize", 2), done);
  EXPECT_EQ(read("Hardware\\PRYX", "Flash1Size", 1), done);
  EXPECT_EQ(read("Software\\PRYX", "SerialNumber", 1), done);
  EXPECT_EQ(read("Platform", "Version", 3), done);
  // Another type, or a value that is not there, fails.
  EXPECT_EQ(read("Platform", "Kver", 1), kPassInconsistent);
  EXPECT_EQ(read("Software\\PRYX\\Addon\\ICA", "Build", 2), kPassInconsistent);
  EXPECT_EQ(read("Software\\PRYX\\Addon\\ICA", "Missing", 3), kPassInconsistent);

  // A value written with a type is read back with it.
  EXPECT_EQ(set("EntOidRegistryValueData", snmp::OctetString("7")), done);
  EXPECT_EQ(set("EntOidRegistryValueState", std::int32_t{1}), done);
  EXPECT_EQ(set("EntOidRegistryValueState", std::int32_t{3}), done);
  // Missing now exists, but as type 3, so reading it as type 2 still fails.
  EXPECT_EQ(read("Software\\PRYX\\Addon\\ICA", "Missing", 2), kPassInconsistent);
}

// Add-on removal as the management code performs it, checked through the key listing.
TEST_F(UnitRequests, AnAddOnIsRemovedByNameAndOneThatIsNotThereFails) {
  const auto listed = [&] {
    EXPECT_EQ(set("EntOidRegistryTopKey", std::int32_t{2}), done);
    EXPECT_EQ(set("EntOidRegistrySubKey", snmp::OctetString("Software\\Pryx\\AddOn")), done);
    EXPECT_EQ(set("EntOidRegistryKeyState", std::int32_t{3}), done);
    return get("EntOidRegistryEnumKeys");
  };
  // As the management code removes one: its name in the parameter value
  // (type 3), then the action; the terminal restarts.
  const auto remove = [&](const char* add_on) {
    EXPECT_EQ(set("EntOidRegistryValueTopKey", std::int32_t{2}), done);
    EXPECT_EQ(set("EntOidRegistryValueSubKey", snmp::OctetString("Software\\Pryx\\AddOn")), done);
    EXPECT_EQ(set("EntOidRegistryValueName", snmp::OctetString("_RAparam1_")), done);
    EXPECT_EQ(set("EntOidRegistryValueType", std::int32_t{3}), done);
    EXPECT_EQ(set("EntOidRegistryValueData", snmp::OctetString(add_on)), done);
    EXPECT_EQ(set("EntOidRegistryValueState", std::int32_t{1}), done);
    return set("EntOidRegAction", std::int32_t{3});
  };
  // Subkeys are listed comma-separated in their stored spelling; removing "ica" works despite the
  // case and restarts the terminal.
  EXPECT_EQ(listed(), text("EntOidRegistryEnumKeys", "ICA,RDP"));
  EXPECT_EQ(remove("ica"), done);
  EXPECT_EQ(effects.at(0).kind, Effect::Kind::Restart);
  EXPECT_EQ(listed(), text("EntOidRegistryEnumKeys", "RDP"));
  // A failed removal gives no effects, because pass cleared them and no restart follows.
  EXPECT_EQ(remove("ica"), kPassInconsistent);  // nothing left of that name
  EXPECT_TRUE(effects.empty());

  // A kept add-on is still listed after the restart that should remove it.
  unit.keep_add_ons();
  EXPECT_EQ(remove("rdp"), done);
  EXPECT_EQ(effects.at(0).kind, Effect::Kind::Restart);
  EXPECT_EQ(listed(), text("EntOidRegistryEnumKeys", "RDP"));
  // clear_faults also ends keep_add_ons, so the next removal takes effect.
  unit.clear_faults();
  EXPECT_EQ(remove("rdp"), done);
  EXPECT_EQ(listed(), text("EntOidRegistryEnumKeys", ""));
}

// A factory reset both restarts and returns a changed setting to its default, empty here.
TEST_F(UnitRequests, FactoryResetRestoresSettings) {
  EXPECT_EQ(set("EntOidCustomField2", snmp::OctetString("changed")), done);
  EXPECT_EQ(set("EntOidResetFactoryDefault", std::int32_t{1}), done);
  EXPECT_EQ(effects.at(0).kind, Effect::Kind::Restart);
  EXPECT_EQ(get("EntOidCustomField2"), text("EntOidCustomField2", ""));
}

// No trap server until EntOidTrapServer5 is set; a shut-down unit drops requests and probes,
// boot() alone leaves it unpowered, and come_up lets requests through again.
TEST_F(UnitRequests, OffOrRestartingUnitsStaySilentAndSendNoTrapUntilToldWhere) {
  EXPECT_EQ(unit.trap_server(), "");
  EXPECT_EQ(set("EntOidTrapServer5", snmp::OctetString("10.0.0.9")), done);
  EXPECT_EQ(unit.trap_server(), "10.0.0.9");

  const VarBindList name = {{oid("OidSysName"), snmp::Null{}}};
  unit.go_down(true);
  EXPECT_EQ(unit.admit(PduType::Get, "public", name).kind, Admission::Kind::Drop);
  EXPECT_FALSE(unit.answers_probes());
  unit.boot();
  EXPECT_FALSE(unit.powered());
  unit.come_up();
  EXPECT_EQ(unit.admit(PduType::Get, "public", name).kind, Admission::Kind::Forward);
}

// PassReader yields a request only once all of its lines have arrived, across several feeds.
TEST(PassProtocol, RequestsAndValuesAsSnmpdWritesThem) {
  PassReader reader;
  reader.feed("PING\nget\n.1.3.6.1.2.1.1.5.0\ngetnext\n.1.3.6");
  ASSERT_EQ(reader.next()->kind, PassRequest::Kind::Ping);
  const auto get = reader.next();
  ASSERT_TRUE(get);
  EXPECT_EQ(get->kind, PassRequest::Kind::Get);
  EXPECT_EQ(get->oid, (Oid{1, 3, 6, 1, 2, 1, 1, 5, 0}));
  EXPECT_FALSE(reader.next());  // the OID line is not complete yet
  // The leading ".1" completes the OID line to .1.3.6.1; a string keeps its UTF-8 bytes exactly as
  // given.
  reader.feed(".1\nset\n.1.3.6.1.2.1.1.5.0\nstring \"B\xC3\xBCro 4\"\n");
  EXPECT_EQ(reader.next()->oid, (Oid{1, 3, 6, 1}));
  const auto set = reader.next();
  ASSERT_TRUE(set);
  EXPECT_EQ(set->kind, PassRequest::Kind::Set);
  EXPECT_EQ(set->value, snmp::Value(snmp::OctetString("B\xC3\xBCro 4")));

  struct Case {
    const char* line;
    std::optional<snmp::Value> value;
  };
  // octet takes space-separated hex pairs in either case; a non-numeric integer, an incomplete hex
  // pair and an unsupported type give no value.
  const Case cases[] = {
      {"integer -5", std::int32_t{-5}},
      {"string \"\"", snmp::OctetString("")},
      {"octet \"00 a0 C9\"", snmp::OctetString("\x00\xA0\xC9", 3)},
      {"ipaddress 10.1.2.3", snmp::IpAddress{{10, 1, 2, 3}}},
      {"objectid \".1.3.6.1.4\"", Oid{1, 3, 6, 1, 4}},
      {"counter 7", snmp::Counter32{7}},
      {"gauge 8", snmp::Gauge32{8}},
      {"timeticks 9", snmp::TimeTicks{9}},
      {"integer x", std::nullopt},
      {"octet \"0\"", std::nullopt},
      {"opaque 1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_pass_value(c.line), c.value) << c.line;
  // A Null value has no pass form and is written as kPassNone; an IP address is written as dotted
  // text.
  EXPECT_EQ(pass_variable({Oid{1, 3, 6, 1}, snmp::Null{}}), kPassNone);
  EXPECT_EQ(pass_variable({Oid{1, 3, 6, 1}, snmp::IpAddress{{10, 1, 2, 3}}}), ".1.3.6.1\nipaddress\n10.1.2.3\n");
}

}  // namespace
}  // namespace tolmira::termsim
