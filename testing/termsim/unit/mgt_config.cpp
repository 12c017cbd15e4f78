/*
 * Reads a terminal's settings from a private-profile file and turns them into OIDs, ports and a
 * community. Every lookup goes through setting(), which rereads the file on each call, so no state
 * is kept between calls. resolve() chains up to three lookups: the [OID] entry, an optional
 * redirect to the model's own section, and the model's [SysObjID] prefix for names that begin with
 * "EntOid".
 */
#include "testing/termsim/unit/mgt_config.h"

#include "platform/fs/paths/path_text.h"
#include "platform/profile/profile.h"
#include "testing/termsim/text_util.h"

namespace tolmira::termsim {

namespace {

constexpr std::string_view kMissingValue = "NoneNoneNone";

std::optional<snmp::Oid> absolute_oid(std::string_view text) {
  // Only text with a leading dot is parsed, so values such as "N/A" or relative OIDs give none
  // without reaching the parser.
  if (text.empty() || text.front() != '.') return std::nullopt;
  return snmp::SnmpMgrStrToOid(text);
}

}  // namespace

std::optional<std::string> MgtConfig::setting(std::string_view section, std::string_view key) const {
  // The sentinel is the default that read_string returns for a missing key, so a key whose stored
  // value is exactly the sentinel also counts as missing.
  std::string text = profile::read_string(fs::PathText(file_), section, key, kMissingValue);
  if (text == kMissingValue) return std::nullopt;
  return text;
}

std::optional<snmp::Oid> MgtConfig::resolve(std::string_view name, std::string_view model) const {
  if (!name.empty() && name.front() == '.') return absolute_oid(name);
  auto value = setting("OID", name);
  if (value && *value == "PRODUCTSPECIFIC") value = setting(model, name);
  if (!value) return std::nullopt;
  auto oid = absolute_oid(*value);
  // The "EntOid" test is case-sensitive. For example, if [OID] EntOidCustomField1 is ".2.2.0", the
  // result is the model's system object ID with 2.2.0 appended.
  if (!oid || name.substr(0, 6) != "EntOid") return oid;
  auto prefix = sys_object_id(model);
  // A model without a [SysObjID] entry makes every EntOid name unresolvable, even when its
  // relative part parsed.
  if (!prefix) return std::nullopt;
  prefix->insert(prefix->end(), oid->begin(), oid->end());
  return prefix;
}

std::optional<snmp::Oid> MgtConfig::sys_object_id(std::string_view model) const {
  const auto value = setting("SysObjID", model);
  return value ? absolute_oid(*value) : std::nullopt;
}

std::uint16_t MgtConfig::port(std::string_view key, std::uint16_t fallback) const {
  const auto value = setting("PORTS", key);
  if (!value) return fallback;
  // Text that is not a whole number, or that is above 65535 such as "70000", falls back the same
  // way a missing key does.
  return parse_number<std::uint16_t>(*value).value_or(fallback);
}

std::uint16_t MgtConfig::probe_port() const { return port("PrivProtPORT", 2343); }
std::uint16_t MgtConfig::wol_port() const { return port("WOLPORT", 2344); }

std::optional<std::string> MgtConfig::zq_community() const {
  const auto value = setting("ZR5500", "ZQGC");
  return value ? unscramble(*value) : std::nullopt;
}

// An empty input gives an empty string, not none. Each pair is one byte that is then inverted:
// "BE" is 0xBE, and ~0xBE & 0xFF is 0x41, 'A'.
std::optional<std::string> unscramble(std::string_view scrambled) {
  if (scrambled.size() % 2 != 0) return std::nullopt;
  std::string clear;
  for (std::size_t i = 0; i < scrambled.size(); i += 2) {
    const int high = hex_digit(scrambled[i]);
    const int low = hex_digit(scrambled[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    clear += static_cast<char>(~(high * 16 + low) & 0xFF);
  }
  return clear;
}

}  // namespace tolmira::termsim
