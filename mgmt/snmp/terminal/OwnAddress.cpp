// This server's address as terminals are told it.
#include "mgmt/snmp/terminal/OwnAddress.h"

#include "platform/net/local_address.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"

std::optional<std::string> GetOwnIp() {
  using namespace tolmira::registry;
  std::wstring configured;
  Key key;
  // If the key cannot be opened, configured stays empty and is passed on as it is.
  if (key.open(HKEY_LOCAL_MACHINE, kServerAddressKey, KEY_QUERY_VALUE) == ERROR_SUCCESS) {
    key.query_string(kServerAddressValue, configured);
  }
  // The wide registry text is narrowed before local_ipv4_text checks or replaces it.
  return tolmira::net::local_ipv4_text(tolmira::text::narrow(configured));
}
