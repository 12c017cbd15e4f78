/*
 * Converts the service's parameter and client records to and from the wide management library's
 * records by copying bytes over their shared leading fields. It also builds the null-terminated
 * range array that library takes. The static assertions pin that shared prefix at compile time, so
 * a field moved in either record stops the build instead of shifting bytes. FromLibraryClient
 * re-copies four text fields with copy_bounded so each one ends inside its field. RangePointerList
 * keeps its own copy of the ranges, and get rebuilds its pointer array on each call.
 */
#include "services/comms/mgt/ServiceMgtRecords.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "platform/text/bounded_copy.h"

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

// The library reads the service's records in place: the leading fields have
// the same order and widths on both sides.
static_assert(std::is_trivially_copyable_v<tag_PARAMETERINFO> && std::is_trivially_copyable_v<InitStructW>);
static_assert(offsetof(tag_PARAMETERINFO, SWREPPATH) == offsetof(InitStructW, SWREPPATH));
static_assert(offsetof(tag_PARAMETERINFO, AUTOREFRESH) == offsetof(InitStructW, AUTOREFRESH));
static_assert(offsetof(tag_PARAMETERINFO, FTPPWD) == offsetof(InitStructW, FTPPWD));
static_assert(offsetof(tag_PARAMETERINFO, IMMDRECONCILE) == offsetof(InitStructW, IMMDRECONCILE));
static_assert(std::is_trivially_copyable_v<tag_CLIENTINFO> && std::is_trivially_copyable_v<tag_CLIENTINFOW>);
static_assert(offsetof(tag_CLIENTINFO, LASTDATETIME) == offsetof(tag_CLIENTINFOW, LASTDATETIME));
static_assert(offsetof(tag_CLIENTINFO, CLIENTID) == offsetof(tag_CLIENTINFOW, CLIENTID));
static_assert(offsetof(tag_CLIENTINFO, MODDATE) == offsetof(tag_CLIENTINFOW, MODDATE));
// DHCP starts exactly where the library's client record ends, so sizeof(tag_CLIENTINFOW) bytes of
// a tag_CLIENTINFO cover every field before DHCP and none after it.
static_assert(offsetof(tag_CLIENTINFO, DHCP) == sizeof(tag_CLIENTINFOW));

InitStructW ToInitStruct(const tag_PARAMETERINFO& parameters) {
  InitStructW init{};
  // Only the bytes before SubnetList are copied; the value-initialised rest, list pointers
  // included, stays zero.
  std::memcpy(static_cast<void*>(&init), &parameters, offsetof(InitStructW, SubnetList));
  return init;
}

tag_CLIENTINFOW ToLibraryClient(const tag_CLIENTINFO& client) {
  tag_CLIENTINFOW out{};
  std::memcpy(static_cast<void*>(&out), &client, sizeof(out));
  return out;
}

tag_CLIENTINFO FromLibraryClient(const tag_CLIENTINFOW& client) {
  tag_CLIENTINFO out{};
  // The fields of tag_CLIENTINFO from DHCP on keep the zeros from out{}.
  std::memcpy(static_cast<void*>(&out), &client, sizeof(client));
  // The library's texts are its own: make sure each one ends in its field.
  copy_bounded(out.CLMACADD, field_view(client.CLMACADD));
  copy_bounded(out.IPADDR, field_view(client.IPADDR));
  copy_bounded(out.SUBNETMASK, field_view(client.SUBNETMASK));
  copy_bounded(out.PLATFORM, field_view(client.PLATFORM));
  return out;
}

RangePointerList::RangePointerList(const RangeList& ranges) : ranges_(ranges) {}

IPRangeW** RangePointerList::get() {
  if (ranges_.empty()) return nullptr;
  pointers_.clear();
  // The pointers address the elements of ranges_, so they stay valid only while this object lives
  // and ranges_ is unchanged; copying is deleted so that no copy can hold pointers into another
  // object's vector.
  for (IPRangeW& range : ranges_) pointers_.push_back(&range);
  pointers_.push_back(nullptr);
  return pointers_.data();
}
