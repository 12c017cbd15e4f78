// selectedips.txt and ipranges.txt: the address ranges and address lines
// that the console selects for a discovery.
#include <string>

#include "platform/fs/files/file_content.h"
#include "services/comms/realtime/DiscoveryPass.h"
#include "services/comms/MasterShareFiles.h"
#include "services/comms/RepositoryShare.h"
#include "services/common/service_log.h"

int ReadSelectedIPs(long db, RangeList& ranges, SubnetList& lines) {
  // Both lists are cleared first, so every early return leaves them empty.
  ranges.clear();
  lines.clear();
  const std::wstring path = MasterShareFile(kSelectedIPsFile);
  if (path.empty()) {
    LogMessage(LogLevel::activity, L"Master Share Not Set");
    return 0;
  }
  tolmira::fs::Result<std::string> content = tolmira::fs::read_file(path);
  // Access denied gets one retry, after connecting the repository share.
  if (content.error() == ERROR_ACCESS_DENIED) {
    ConnectRepositoryShare(db);
    content = tolmira::fs::read_file(path);
  }
  // A missing file or path, or access still denied after the retry, counts as no selection and
  // gives 0 rather than -1.
  if (content.error() == ERROR_FILE_NOT_FOUND || content.error() == ERROR_PATH_NOT_FOUND ||
      content.error() == ERROR_ACCESS_DENIED) {
    LogMessage(LogLevel::activity, L"Selectedips.txt not found - no disovery selection specified: %d",
               static_cast<int>(content.error()));
    return 0;
  }
  if (!content) {
    LogMessage(LogLevel::activity, L"Unable to Read ipranges.txt");
    return -1;
  }
  // One comma anywhere selects the range form for the whole file, and ParseRangeLines then skips
  // address lines that have no comma.
  if (content->find(',') != std::string::npos) {
    ranges = ParseRangeLines(*content);
    return static_cast<int>(ranges.size());
  }
  lines = ParseAddressLines(*content);
  return static_cast<int>(lines.size());
}
