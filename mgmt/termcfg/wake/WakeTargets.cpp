/*
 * Turns the caller's C lists into host-order addresses and walks ranges. Both list readers treat a
 * null list as empty and stop at the first null entry. An entry that does not parse is traced to
 * the debugger and dropped, so the later entries still count. Range fields are read through
 * field_view, so an unterminated 16-character field is read only up to its end and then fails to
 * parse.
 */
#include "mgmt/termcfg/wake/WakeTargets.h"

#include <string>

#include "mgmt/termcfg/DebuggerOutput.h"
#include "platform/net/address.h"
#include "platform/text/bounded_copy.h"

std::vector<std::uint32_t> SubnetAddresses(char* const* list) {
  std::vector<std::uint32_t> addresses;
  for (; list != nullptr && *list != nullptr; ++list) {
    if (const auto address = tolmira::net::parse_ipv4(*list)) {
      addresses.push_back(*address);
    } else {
      TraceToDebugger("WL: subnet is no address: " + std::string(*list));
    }
  }
  return addresses;
}

std::vector<AddressRange> AddressRanges(IPRange* const* list) {
  std::vector<AddressRange> ranges;
  for (; list != nullptr && *list != nullptr; ++list) {
    const auto begin = tolmira::net::parse_ipv4(tolmira::text::field_view((*list)->begin));
    const auto end = tolmira::net::parse_ipv4(tolmira::text::field_view((*list)->end));
    // A range is kept only when both of its ends parse; an end below the begin is kept as well and
    // simply visits no address.
    if (begin && end) {
      ranges.push_back({*begin, *end});
    } else {
      TraceToDebugger("WL: range is no address range: " + std::string(tolmira::text::field_view((*list)->begin)) +
                      " - " + std::string(tolmira::text::field_view((*list)->end)));
    }
  }
  return ranges;
}

bool ForEachAddress(const AddressRange& range, const std::function<bool(std::uint32_t)>& visit) {
  // Counted in 64 bits, so that a range ending at 255.255.255.255 ends there.
  for (std::uint64_t address = range.begin; address <= range.end; ++address) {
    if (!visit(static_cast<std::uint32_t>(address))) return false;
  }
  return true;
}
