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

MgtConfig fixture() { return MgtConfig(testing::termsim_fixture_mgt_ini()); }

const Oid kKlx4100 = {1, 3, 6, 1, 4, 1, 32473, 1, 1, 1};
const Oid kKlx6100 = {1, 3, 6, 1, 4, 1, 32473, 1, 1, 2};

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
  for (const Case& c : cases) EXPECT_EQ(config.resolve(c.name, c.model), c.want) << c.name << " " << c.model;
  EXPECT_EQ(config.probe_port(), 2343);
  EXPECT_EQ(config.wol_port(), 2344);
  EXPECT_EQ(config.zq_community(), "zqcomm");
}

TEST(MgtConfig, SentinelAndMissingPortsFallBack) {
  const testing::TempRoot root;
  const std::filesystem::path file = root.path() / "MGT.INI";
  std::ofstream(file) << "[PORTS]\nPrivProtPORT=NoneNoneNone\nWOLPORT=70000\n[oid]\nX = .1.2 \n";
  const MgtConfig config(file);
  EXPECT_EQ(config.probe_port(), 2343);
  EXPECT_EQ(config.wol_port(), 2344);
  EXPECT_EQ(config.resolve("x", "M"), (Oid{1, 2}));
  EXPECT_EQ(unscramble("9E"), std::string("a"));
  EXPECT_FALSE(unscramble("9"));
  EXPECT_FALSE(unscramble("ZZ"));
}

TEST(Datagrams, ProbeReplyAndMagicPacket) {
  const Mac mac{0x00, 0xA0, 0xC9, 0x12, 0x34, 0x56};
  EXPECT_TRUE(is_discovery_probe(std::string("PryxyrP\x01\x01\x00\x00", 11)));
  EXPECT_FALSE(is_discovery_probe("PryxyrX"));
  EXPECT_EQ(discovery_reply(mac), std::string("PryxyrP\x01\x02\x00\x00\x00\xA0\xC9\x12\x34\x56", 17));

  const std::string packet = magic_packet(mac);
  ASSERT_EQ(packet.size(), kMagicPacketSize);
  EXPECT_EQ(magic_packet_target(packet), mac);
  std::string broken = packet;
  broken[50] ^= 1;
  EXPECT_FALSE(magic_packet_target(broken));
  EXPECT_FALSE(magic_packet_target(packet.substr(1)));
  EXPECT_FALSE(magic_packet_target(std::string(kMagicPacketSize, '\xFF').replace(0, 1, "\xFE")));
}

TEST(Datagrams, MacText) {
  const Mac mac{0x00, 0xA0, 0xC9, 0x12, 0x34, 0x56};
  EXPECT_EQ(parse_mac("00A0C9123456"), mac);
  EXPECT_EQ(parse_mac("00a0c9123456"), mac);
  EXPECT_EQ(parse_mac("00:A0:C9:12:34:56"), mac);
  EXPECT_EQ(parse_mac("00-A0-C9-12-34-56"), mac);
  for (const char* bad : {"", "00A0C912345", "00A0C91234567", "00A0C912345G", "00A:0C9:12:34:56"}) {
    EXPECT_FALSE(parse_mac(bad)) << bad;
  }
  EXPECT_EQ(mac_text(mac), "00A0C9123456");
}

TEST(TerminalRegistry, KeysValuesAndSubkeysIgnoreCase) {
  TerminalRegistry registry;
  registry.set(2, "Software\\PRYX\\Addon\\ICA", "Build", "102");
  registry.set(2, "Software\\PRYX\\Addon\\RDP", "Build", "55");
  registry.set(2, "Software\\PRYX", "SerialNumber", "54 53");
  EXPECT_EQ(registry.get(2, "software\\pryx\\addon\\ica", "BUILD"), "102");
  EXPECT_FALSE(registry.get(1, "Software\\PRYX\\Addon\\ICA", "Build"));
  EXPECT_EQ(registry.subkeys(2, "Software\\Pryx\\AddOn"), (std::vector<std::string>{"ICA", "RDP"}));
  EXPECT_EQ(registry.subkeys(2, "Software"), (std::vector<std::string>{"PRYX"}));
  EXPECT_FALSE(registry.subkeys(2, "Software\\Other"));
  EXPECT_TRUE(registry.remove(2, "Software\\Pryx\\AddOn\\ica"));
  EXPECT_EQ(registry.subkeys(2, "Software\\PRYX\\Addon"), (std::vector<std::string>{"RDP"}));
  EXPECT_FALSE(registry.remove(2, "Software\\Pryx\\AddOn\\ICA"));
}

TEST(CommandLine, UnitsPortsAndMistakes) {
  const auto parsed = parse_command_line({"--mgt-ini", "MGT.INI", "--unit", "127.0.0.2,00A0C9000002",
                                          "--unit", "127.0.0.3,00A0C9000003,model=ZR5500,name=zq1,ram=32",
                                          "--snmp-port", "0", "--probe-port", "0", "--trap-host", "127.0.0.1",
                                          "--trap-port", "16162", "--trap-delay-ms", "1500", "--no-control"});
  ASSERT_TRUE(parsed.commandLine) << parsed.error;
  const SimOptions& options = parsed.commandLine->options;
  ASSERT_EQ(options.units.size(), 2u);
  EXPECT_EQ(options.units[1].model, "ZR5500");
  EXPECT_EQ(options.units[1].name, "zq1");
  EXPECT_EQ(options.units[1].ramMb, 32u);
  EXPECT_EQ(options.snmpPort, 0);
  EXPECT_EQ(options.probePort, 0);
  EXPECT_FALSE(options.wolPort);
  EXPECT_EQ(options.trapPort, 16162);
  EXPECT_EQ(options.trapDelay, std::chrono::milliseconds(1500));
  EXPECT_FALSE(parsed.commandLine->control);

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

class UnitRequests : public ::testing::Test {
 protected:
  std::optional<Answer> request(PduType type, VarBindList bindings, const char* community = "private") {
    effects.clear();
    return unit.handle(type, community, bindings, effects);
  }
  Oid oid(const char* name) { return *unit.oid_of(name); }
  // A SET of one named variable with the private community.
  long set(const char* name, snmp::Value value) {
    const auto answer = request(PduType::Set, {{oid(name), std::move(value)}});
    return answer ? answer->errorStatus : -1;
  }
  snmp::Value get(const char* name) {
    return request(PduType::Get, {{oid(name), snmp::Null{}}})->bindings.at(0).value;
  }

  MgtConfig config = fixture();
  Unit unit{UnitSetup{"127.0.0.2", {0x00, 0xA0, 0xC9, 0, 0, 2}, "KLX4100", "term7.corp.example"}, config, {}};
  std::vector<Effect> effects;
};

TEST_F(UnitRequests, AnswersAsAVersionOneAgent) {
  const Oid if_type_2 = {1, 3, 6, 1, 2, 1, 2, 2, 1, 3, 2};
  const Oid if_phys_2 = {1, 3, 6, 1, 2, 1, 2, 2, 1, 6, 2};
  auto answer = request(PduType::Get, {{if_type_2, snmp::Null{}}, {if_phys_2, snmp::Null{}}}, "public");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->errorStatus, 0);
  EXPECT_EQ(answer->bindings.at(0).value, snmp::Value(std::int32_t{6}));
  EXPECT_EQ(answer->bindings.at(1).value, snmp::Value(snmp::OctetString("\x00\xA0\xC9\x00\x00\x02", 6)));
  EXPECT_EQ(get("OidSysName"), snmp::Value(snmp::OctetString("term7.corp.example")));
  EXPECT_EQ(get("EntOidBuildNum"), snmp::Value(snmp::OctetString("0430.001")));

  struct Case {
    const char* what;
    PduType type;
    VarBindList bindings;
    const char* community;
    long status;
    long index;
  };
  const Case cases[] = {
      {"unknown variable", PduType::Get, {{if_type_2, snmp::Null{}}, {Oid{1, 3, 6, 1, 9}, snmp::Null{}}}, "public",
       2, 2},
      {"read-only variable", PduType::Set, {{oid("EntOidBuildNum"), snmp::OctetString("1")}}, "private", 2, 1},
      {"wrong type", PduType::Set, {{oid("EntOidDHCPEnable"), snmp::OctetString("1")}}, "private", 3, 1},
      {"set with the read community", PduType::Set, {{oid("EntOidDHCPEnable"), std::int32_t{0}}}, "public", 4, 1},
      {"next after the last", PduType::GetNext, {{Oid{2}, snmp::Null{}}}, "public", 2, 1},
  };
  for (const Case& c : cases) {
    answer = request(c.type, c.bindings, c.community);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->errorStatus, c.status) << c.what;
    EXPECT_EQ(answer->errorIndex, c.index) << c.what;
    EXPECT_EQ(answer->bindings, c.bindings) << c.what;
  }
  EXPECT_EQ(get("EntOidDHCPEnable"), snmp::Value(std::int32_t{1}));  // failed SETs changed nothing
  EXPECT_FALSE(request(PduType::Get, {{if_type_2, snmp::Null{}}}, "wrong"));
  EXPECT_EQ(unit.counters().at("unanswered"), 1u);
}

TEST_F(UnitRequests, FaultsSilenceFailOrRetypeTheMatchingRequests) {
  unit.add_fault({Fault::Kind::Status, 5, {}, Scope::Set, std::nullopt});
  EXPECT_EQ(set("EntOidCustomField1", snmp::OctetString("x")), 5);
  EXPECT_EQ(get("EntOidCustomField1"), snmp::Value(snmp::OctetString("")));  // GETs unaffected, nothing set

  unit.clear_faults();
  unit.add_fault({Fault::Kind::WrongType, 0, snmp::AsnType::Counter32, Scope::Get, oid("OidMacAdr")});
  EXPECT_EQ(snmp::type_of(get("EntOidBuildNum")), snmp::AsnType::OctetString);
  const auto retyped = request(PduType::Get, {{under(oid("OidMacAdr"), {2}), snmp::Null{}}});
  EXPECT_EQ(snmp::type_of(retyped->bindings.at(0).value), snmp::AsnType::Counter32);

  unit.add_fault({Fault::Kind::Silent, 0, {}, Scope::Any, std::nullopt});
  EXPECT_TRUE(request(PduType::Get, {{under(oid("OidMacAdr"), {2}), snmp::Null{}}}));  // first fault wins
  EXPECT_FALSE(request(PduType::Get, {{oid("EntOidBuildNum"), snmp::Null{}}}));
  EXPECT_FALSE(unit.answers_probes());
  unit.clear_faults();
  EXPECT_TRUE(unit.answers_probes());
}

TEST_F(UnitRequests, RestartShutdownAndTransfersBecomeEffects) {
  EXPECT_EQ(set("EntOidRebootRequest", std::int32_t{1}), 0);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].kind, Effect::Kind::Restart);
  EXPECT_TRUE(effects[0].startTrap);
  EXPECT_EQ(set("EntOidRebootRequest", std::int32_t{2}), 0);
  EXPECT_EQ(effects.at(0).kind, Effect::Kind::Shutdown);

  EXPECT_EQ(set("EntOidXferTrapID", snmp::OctetString("DLF0.0.0.2")), 0);
  EXPECT_EQ(set("EntOidXferSubmit", std::int32_t{1}), 0);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].generic, 6);
  EXPECT_EQ(effects[0].specific, 5);
  EXPECT_EQ(effects[0].bindings, (VarBindList{{oid("EntOidXferTrapID"), snmp::OctetString("DLF0.0.0.2")},
                                              {oid("EntOidXferSubmit"), std::int32_t{0}}}));
  unit.set_transfer_error(7);
  EXPECT_EQ(set("EntOidXferSubmit", std::int32_t{1}), 0);
  EXPECT_EQ(effects.at(0).specific, 6);
  EXPECT_EQ(effects.at(0).bindings.at(1).value, snmp::Value(std::int32_t{7}));
}

TEST_F(UnitRequests, RegistryThroughItsVariables) {
  // Read a value: top key, key, name, type, then state 3; the data follows.
  EXPECT_EQ(set("EntOidRegistryValueTopKey", std::int32_t{2}), 0);
  EXPECT_EQ(set("EntOidRegistryValueSubKey", snmp::OctetString("Software\\PRYX\\Addon\\ICA")), 0);
  EXPECT_EQ(set("EntOidRegistryValueName", snmp::OctetString("Build")), 0);
  EXPECT_EQ(set("EntOidRegistryValueType", std::int32_t{3}), 0);
  EXPECT_EQ(set("EntOidRegistryValueState", std::int32_t{3}), 0);
  EXPECT_EQ(get("EntOidRegistryValueData"), snmp::Value(snmp::OctetString("102")));
  EXPECT_EQ(set("EntOidRegistryValueName", snmp::OctetString("Missing")), 0);
  EXPECT_EQ(set("EntOidRegistryValueState", std::int32_t{3}), snmp::kGenErr);

  // Enumerate the add-ons.
  EXPECT_EQ(set("EntOidRegistryTopKey", std::int32_t{2}), 0);
  EXPECT_EQ(set("EntOidRegistrySubKey", snmp::OctetString("Software\\Pryx\\AddOn")), 0);
  EXPECT_EQ(set("EntOidRegistryKeyState", std::int32_t{3}), 0);
  EXPECT_EQ(get("EntOidRegistryEnumKeys"), snmp::Value(snmp::OctetString("ICA,RDP")));

  // Remove one: write its name, then the action; the terminal restarts.
  EXPECT_EQ(set("EntOidRegistryValueSubKey", snmp::OctetString("Software\\Pryx\\AddOn")), 0);
  EXPECT_EQ(set("EntOidRegistryValueName", snmp::OctetString("_RAparam1_")), 0);
  EXPECT_EQ(set("EntOidRegistryValueData", snmp::OctetString("ica")), 0);
  EXPECT_EQ(set("EntOidRegistryValueState", std::int32_t{1}), 0);
  EXPECT_EQ(set("EntOidRegAction", std::int32_t{3}), 0);
  EXPECT_EQ(effects.at(0).kind, Effect::Kind::Restart);
  EXPECT_EQ(set("EntOidRegistryKeyState", std::int32_t{3}), 0);
  EXPECT_EQ(get("EntOidRegistryEnumKeys"), snmp::Value(snmp::OctetString("RDP")));
  EXPECT_EQ(set("EntOidRegAction", std::int32_t{3}), snmp::kGenErr);  // nothing left of that name
}

TEST_F(UnitRequests, AKeptAddOnIsStillListedAfterTheRestartThatShouldRemoveIt) {
  const auto listed = [&] {
    EXPECT_EQ(set("EntOidRegistryTopKey", std::int32_t{2}), 0);
    EXPECT_EQ(set("EntOidRegistrySubKey", snmp::OctetString("Software\\Pryx\\AddOn")), 0);
    EXPECT_EQ(set("EntOidRegistryKeyState", std::int32_t{3}), 0);
    return get("EntOidRegistryEnumKeys");
  };
  EXPECT_EQ(set("EntOidRegistryValueTopKey", std::int32_t{2}), 0);
  EXPECT_EQ(set("EntOidRegistryValueSubKey", snmp::OctetString("Software\\Pryx\\AddOn")), 0);
  EXPECT_EQ(set("EntOidRegistryValueName", snmp::OctetString("_RAparam1_")), 0);
  EXPECT_EQ(set("EntOidRegistryValueData", snmp::OctetString("rdp")), 0);
  EXPECT_EQ(set("EntOidRegistryValueState", std::int32_t{1}), 0);

  unit.keep_add_ons();
  EXPECT_EQ(set("EntOidRegAction", std::int32_t{3}), 0);
  EXPECT_EQ(effects.at(0).kind, Effect::Kind::Restart);
  EXPECT_EQ(listed(), snmp::Value(snmp::OctetString("ICA,RDP")));

  unit.clear_faults();
  EXPECT_EQ(set("EntOidRegAction", std::int32_t{3}), 0);
  EXPECT_EQ(listed(), snmp::Value(snmp::OctetString("ICA")));
}

TEST_F(UnitRequests, FactoryResetRestoresSettings) {
  EXPECT_EQ(set("EntOidCustomField2", snmp::OctetString("changed")), 0);
  EXPECT_EQ(set("EntOidResetFactoryDefault", std::int32_t{1}), 0);
  EXPECT_EQ(effects.at(0).kind, Effect::Kind::Restart);
  EXPECT_EQ(get("EntOidCustomField2"), snmp::Value(snmp::OctetString("")));
}

TEST_F(UnitRequests, OffOrRestartingUnitsStaySilent) {
  unit.go_down(true);
  EXPECT_FALSE(request(PduType::Get, {{oid("OidSysName"), snmp::Null{}}}));
  EXPECT_FALSE(unit.answers_probes());
  unit.boot();
  EXPECT_FALSE(unit.powered());
  unit.come_up();
  EXPECT_TRUE(request(PduType::Get, {{oid("OidSysName"), snmp::Null{}}}));
}

}  // namespace
}  // namespace tolmira::termsim
