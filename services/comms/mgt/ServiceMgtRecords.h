#pragma once
// The service's records in the forms that the wide management library takes:
// the parameter record as its InitStruct, the client record as its client
// record, and null-terminated lists of texts and ranges that own their
// memory.
#include <string>
#include <vector>

#include "mgmt/commands/Dunfrel.h"
#include "services/comms/realtime/DiscoveryPass.h"
#include "services/comms/mgt/WideTextList.h"
#include "services/dbif/VoskRecords.h"

// The leading fields of the parameter record, the library's InitStruct; the
// two list pointers null.
InitStructW ToInitStruct(const tag_PARAMETERINFO& parameters);

tag_CLIENTINFOW ToLibraryClient(const tag_CLIENTINFO& client);
tag_CLIENTINFO FromLibraryClient(const tag_CLIENTINFOW& client);

// A null-terminated array of the library's ranges.
class RangePointerList {
 public:
  RangePointerList() = default;
  explicit RangePointerList(const RangeList& ranges);
  RangePointerList(const RangePointerList&) = delete;
  RangePointerList& operator=(const RangePointerList&) = delete;

  // Null for an empty list.
  IPRangeW** get();
  int size() const { return static_cast<int>(ranges_.size()); }

 private:
  std::vector<IPRangeW> ranges_;
  std::vector<IPRangeW*> pointers_;
};
