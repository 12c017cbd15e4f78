#pragma once
// The registry of a simulated terminal, as its SNMP agent exposes it: keys
// under numbered top keys, named text values, names compared without regard
// to case. A key exists when it was created or has a subkey.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmira::termsim {

class TerminalRegistry {
 public:
  void set(long top, std::string_view key, std::string_view name, std::string value);
  std::optional<std::string> get(long top, std::string_view key, std::string_view name) const;
  // The names of the key's direct subkeys (in the case they were created
  // with); none when the key does not exist.
  std::optional<std::vector<std::string>> subkeys(long top, std::string_view key) const;
  // Removes the key with all its values and subkeys; false when it is absent.
  bool remove(long top, std::string_view key);

 private:
  struct Key {
    std::string path;
    std::map<std::string, std::pair<std::string, std::string>> values;  // lower name -> name, value
  };
  static std::string id(long top, std::string_view key);
  std::map<std::string, Key> keys_;  // by lower-case "top\path"
};

}  // namespace tolmira::termsim
