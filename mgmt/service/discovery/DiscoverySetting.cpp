/*
 * Reads one setting as text and accepts it only when std::from_chars consumes all of it. "500"
 * gives 500, while "", " 500", "+500", "500ms" or an out-of-range number give the fallback.
 */
#include <charconv>
#include <string_view>
#include <vector>

#include "mgmt/service/discovery/DiscoveryPasses.h"
#include "mgmt/snmp/config/ConfigFile.h"

int DiscoverySetting(DiscoveryPass& pass, const char* section, const char* key, int fallback) {
  std::vector<char> value(kGetINIValueStrBufferSize);
  if (GetINIValueStr(value.data(), section, key, "", pass.parameters.get(), &pass.err) != 1) return fallback;
  const std::string_view text(value.data());
  int number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  return text.empty() || ec != std::errc() || end != text.data() + text.size() ? fallback : number;
}
