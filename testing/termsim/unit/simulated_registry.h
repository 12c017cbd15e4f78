#pragma once
// The registry of a simulated terminal, as its SNMP agent exposes it: keys
// under numbered top keys, named values of a numbered type holding their
// data as text, names compared without regard to case. A value is read only
// with the type it was written with. A key exists when it was created or
// has a subkey.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmira::termsim {

class TerminalRegistry {
 public:
  void set(long top, std::string_view key, std::string_view name, long type, std::string value);
  // The data; none when the value is absent or of another type.
  std::optional<std::string> get(long top, std::string_view key, std::string_view name, long type) const;
  // The names of the key's direct subkeys (in the case they were created
  // with); none when the key does not exist.
  std::optional<std::vector<std::string>> subkeys(long top, std::string_view key) const;
  // Removes the key with all its values and subkeys; false when it is absent.
  bool remove(long top, std::string_view key);

 private:
  struct Key {
    std::string path;
    struct Value {
      std::string name;  // as written
      long type = 0;
      std::string data;
    };
    std::map<std::string, Value> values;  // by lower-case name
  };
  static std::string id(long top, std::string_view key);
  std::map<std::string, Key> keys_;  // by lower-case "top\path"
};

}  // namespace tolmira::termsim
