#pragma once
// The parts of MGT.INI that a simulated terminal needs: the OID of each
// variable name for its model (resolved as the management library resolves
// them), the family's community and the UDP ports of discovery and wake-up.
// The file is read with the private-profile rules of the management code.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/snmp/asn_types.h"

namespace tolmira::termsim {

class MgtConfig {
 public:
  // The MGT.INI at `file`, a path of this machine taken as it is. A file
  // that cannot be read holds no values.
  explicit MgtConfig(std::filesystem::path file) : file_(std::move(file)) {}

  // The OID of `name` for `model`: [OID] name, or the model's own entry when
  // that says PRODUCTSPECIFIC; names beginning with "EntOid" hang below the
  // model's [SysObjID] prefix. A dotted name (".1.3...") is its own OID. None
  // when the name is missing, "N/A" or not a numeric OID.
  std::optional<snmp::Oid> resolve(std::string_view name, std::string_view model) const;

  // [SysObjID] model: the model's system object identifier.
  std::optional<snmp::Oid> sys_object_id(std::string_view model) const;

  std::uint16_t probe_port() const;  // [PORTS] PrivProtPORT, else 2343
  std::uint16_t wol_port() const;    // [PORTS] WOLPORT, else 2344

  // [ZR5500] ZQGC, unscrambled: the second family's community.
  std::optional<std::string> zq_community() const;

 private:
  // The value of a key; none when it is missing or holds the missing-value
  // sentinel "NoneNoneNone".
  std::optional<std::string> setting(std::string_view section, std::string_view key) const;
  std::uint16_t port(std::string_view key, std::uint16_t fallback) const;
  std::filesystem::path file_;
};

// A stored password or community: two upper-case hexadecimal digits per
// byte, each byte bit-inverted. None when the text is not of that form.
std::optional<std::string> unscramble(std::string_view scrambled);

}  // namespace tolmira::termsim
