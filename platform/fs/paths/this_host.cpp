/*
 * Decides whether a UNC host names this machine. It tries, in order, the fixed loopback names, the
 * name from gethostname (whole and up to its first dot), and last any IPv4 address of an interface
 * that is up.
 */
#include "platform/fs/paths/this_host.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <string>

#include "platform/text/ascii_case.h"
#include "platform/text/text.h"

namespace tolmira::fs {
namespace {

bool is_local_ipv4(const in_addr& wanted) {
  ifaddrs* list = nullptr;
  // If the interfaces cannot be listed, the address counts as not local.
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (const ifaddrs* ifa = list; ifa != nullptr && !found; ifa = ifa->ifa_next) {
    if (ifa->ifa_addr == nullptr || ifa->ifa_addr->sa_family != AF_INET) continue;
    if ((ifa->ifa_flags & IFF_UP) == 0) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(ifa->ifa_addr);
    // Both addresses are in network byte order, so they compare directly; the loop ends at the
    // first match.
    found = address->sin_addr.s_addr == wanted.s_addr;
  }
  freeifaddrs(list);
  return found;
}

bool names_this_machine(std::wstring_view host) {
  char buffer[256] = {};
  // One byte less than the buffer is passed, so its last byte stays zero and the name is
  // terminated even when it is cut short.
  if (gethostname(buffer, sizeof buffer - 1) != 0) return false;
  const std::wstring full = text::widen(buffer);
  // A full name "build1.example" gives the short name "build1"; a name without a dot is its own
  // short name.
  const std::wstring short_name = full.substr(0, full.find(L'.'));
  return (!full.empty() && text::ascii_iequals(host, full)) ||
         (!short_name.empty() && text::ascii_iequals(host, short_name));
}

}  // namespace

bool is_this_host(std::wstring_view host) {
  if (host.empty()) return false;
  if (text::ascii_iequals(host, L"localhost") || host == L"127.0.0.1") return true;
  if (names_this_machine(host)) return true;
  in_addr address{};
  const std::string dotted = text::narrow(host);
  // Only dotted IPv4 text parses here, so any other name that reaches this line gives false.
  return inet_pton(AF_INET, dotted.c_str(), &address) == 1 && is_local_ipv4(address);
}

}  // namespace tolmira::fs
