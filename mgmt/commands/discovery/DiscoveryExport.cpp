// GetDiscoveryInfo in the character width of the build; the wide form
// converts the list to 8-bit texts and the record and error back.
#include "mgmt/commands/Dunfrel.h"
#include "mgmt/commands/discovery/DiscoveryInfo.h"
#include "mgmt/commands/MGTRecords.h"

#ifdef DUNFREL_WIDE
#include <string>
#include <vector>

#include "mgmt/commands/ClientInfoW.h"
#include "mgmt/commands/WideConversion.h"
#include "platform/text/text.h"

// Each list entry is narrowed into texts, which own the strings that narrowList points into, so
// texts must outlive the call below.
extern "C" int GetDiscoveryInfo(tag_CLIENTINFOW* record, DiscoveryFilter* filter, wchar_t** list, ErrorStructW* err) {
  std::vector<std::string> texts;
  for (wchar_t** entry = list; entry != nullptr && *entry != nullptr; ++entry) {
    texts.push_back(tolmira::text::narrow(*entry));
  }
  std::vector<char*> narrowList;
  for (std::string& text : texts) narrowList.push_back(text.data());
  // The 8-bit list needs this null terminator.
  narrowList.push_back(nullptr);
  tag_CLIENTINFOA narrowRecord{};
  ErrorStruct narrowErr{};
  // A null list is passed as null rather than as an empty list. The call fills a local record and
  // error, which are widened back only into the caller's non-null pointers.
  const int result = RunGetDiscoveryInfo(&narrowRecord, filter, list != nullptr ? narrowList.data() : nullptr,
                                         &narrowErr);
  if (record != nullptr) *record = WidenClientInfo(narrowRecord);
  if (err != nullptr) *err = WidenErrorRecord(narrowErr);
  return result;
}
#else
// The 8-bit build passes everything straight through.
extern "C" int GetDiscoveryInfo(tag_CLIENTINFOA* record, DiscoveryFilter* filter, char** list, ErrorStruct* err) {
  return RunGetDiscoveryInfo(record, filter, list, err);
}
#endif
