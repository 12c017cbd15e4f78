/*
 * Prepares the caller's parameter block and hands it to the management service. The two password
 * fields are unscrambled in place, the SNMP retry count is raised to at least 1, and the SNMP
 * time-out is turned from seconds into milliseconds; then MGTInit_RPC stores the block with the
 * subnet and range lists. The settings are logged with secrets hidden, even when storing fails,
 * and the repository share is connected only after storing succeeds. The wide overload runs the
 * narrow one on a narrowed copy, then copies back the fields the run changed and widens the error
 * record.
 */
#include "mgmt/commands/MGTInit.h"

#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/password_scrambler.h"
#include "mgmt/commands/MGTRpcClient.h"
#include "mgmt/commands/WideConversion.h"
#include "mgmt/commands/rpc/DebuggerTrace.h"
#include "mgmt/commands/rpc/MGTRpcLists.h"
#include "mgmt/commands/rpc/SettingsLog.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/snmp/config/ShareConnection.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace {

using tolmira::text::field_view;

// The plain form of a stored password field, or nothing when a non-empty
// text does not unscramble to a password.
template <std::size_t N>
bool UnscrambleField(char (&field)[N]) {
  const std::string_view scrambled = field_view(field);
  // An empty field is already plain and is left unchanged. A non-empty field that unscrambles to
  // nothing counts as a failure.
  if (scrambled.empty()) return true;
  const std::optional<std::wstring> plain = UnscramblePasswordText(tolmira::text::widen(scrambled));
  if (!plain || plain->empty()) return false;
  // The plain text is narrowed and copied back into the same field, bounded by its size N.
  tolmira::text::copy_bounded(field, std::string_view(tolmira::text::narrow(*plain)));
  return true;
}

// A stored password that does not unscramble.
constexpr int kMgtDecryptFailure = 1002;

void ReportDecryptFailure(ErrorStruct* err, const char* record_text) {
  SetError(err, kErrorTypeMgt, kMgtDecryptFailure, record_text, "MGTInit: Error decrypting password");
  DebuggerTrace(std::string(record_text) + "\r\n");
}

// Seconds to milliseconds; 0 or less becomes one second, and a time-out too
// long for the field stays at the longest it holds.
std::int32_t TimeoutMilliseconds(std::int32_t seconds) {
  // Examples: 30 gives 30000; 0 or -5 gives 1000; 3000000 exceeds kLongest / 1000 (2147483) and
  // gives kLongest, so the multiplication never overflows.
  constexpr std::int32_t kLongest = std::numeric_limits<std::int32_t>::max();
  if (seconds <= 0) return 1000;
  return seconds > kLongest / 1000 ? kLongest : seconds * 1000;
}

void LogLine(const std::string& line) { DebugLog(line.c_str()); }

// The settings as the library will use them; passwords and communities are
// never written.
void WriteSettingsLog(const InitStruct& init, char* const* subnets) {
  using tolmira::text::format;
  // kHiddenSetting stands in for every password and community value.
  const std::string hidden(kHiddenSetting);
  LogLine(" ----- MGTInit Start -----");
  LogLine(format("SoftwareRepos = %s", field_view(init.SWREPPATH)));
  LogLine(format("SoftwareReposUser = %s", field_view(init.SWREPUSR)));
  LogLine("SoftwareReposPassword = " + hidden);
  LogLine(format("FTPServer = %s", field_view(init.FTPPATH)));
  LogLine(format("FTPUserName = %s", field_view(init.FTPUSR)));
  LogLine("FTPPassword = " + hidden);
  LogLine("SNMPGetCommunity = " + hidden);
  LogLine("SNMPSetCommunity = " + hidden);
  LogLine(format("SNMPRetry   = %d", init.SNMPQRYRTRY));
  LogLine(format("SNMPTimeout = %d", init.SNMPQRYTIMEOUT));
  LogLine(format("WOLDelay = %d", init.WOLDELAY));
  LogLine(format("WOLMaxRetry = %d", init.WOLMAXRTRY));
  // Subnets are numbered from 1 in the log.
  const std::vector<std::string> entries = SubnetEntries(subnets);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    LogLine(format("Subnet #%d = %s", static_cast<int>(i + 1), entries[i]));
  }
  LogLine(" ----- MGTInit End -----");
}

}  // namespace

int RunMGTInit(InitStruct* init, char* const* subnets, IPRange* const* ranges, ErrorStruct* err) {
  // The error record is cleared first, so a successful run leaves it zeroed.
  if (err != nullptr) std::memset(err, 0, sizeof *err);
  // The repository password is checked first. A failure returns at once, so FTPPWD stays
  // scrambled.
  if (!UnscrambleField(init->SWREPPWD)) {
    ReportDecryptFailure(err, "MGTInit: Error decrypting SWRepository password");
    return 0;
  }
  if (!UnscrambleField(init->FTPPWD)) {
    ReportDecryptFailure(err, "MGTInit: Error decrypting FTP password");
    return 0;
  }
  // Both SNMP values are adjusted before storing, so the service receives the adjusted values.
  if (init->SNMPQRYRTRY <= 0) init->SNMPQRYRTRY = 1;
  init->SNMPQRYTIMEOUT = TimeoutMilliseconds(init->SNMPQRYTIMEOUT);

  const int stored = MGTInit_RPC(init, subnets, ranges, err);
  if (stored != 1) DebuggerTrace("MGTInit: Error in MGTInit_RPC\r\n");
  // The log is written after a failed store too; only then does the function return 0.
  WriteSettingsLog(*init, subnets);
  if (stored != 1) return 0;
  if (ConnectSWRepository(init, err) != 1) {
    DebuggerTrace("MGTInit: Error connecting to SW Repository\r\n");
    return 0;
  }
  return 1;
}

int RunMGTInit(InitStructW* init, wchar_t* const* subnets, IPRangeW* const* ranges, ErrorStructW* err) {
  InitCopy narrow = NarrowInitCopy(*init, subnets, ranges);
  // working owns its own narrowed SubnetList and RangeList, and these are passed instead of the
  // wide arguments.
  InitStruct* working = narrow.get();
  ErrorStruct narrow_err{};
  const int result = RunMGTInit(working, working->SubnetList, working->RangeList, &narrow_err);
  // Only the fields the narrow run changes are copied back, so a wide caller sees the same
  // in-place changes. err is filled only when it is non-null.
  WidenField(init->SWREPPWD, field_view(working->SWREPPWD));
  WidenField(init->FTPPWD, field_view(working->FTPPWD));
  init->SNMPQRYRTRY = working->SNMPQRYRTRY;
  init->SNMPQRYTIMEOUT = working->SNMPQRYTIMEOUT;
  if (err != nullptr) *err = WidenErrorRecord(narrow_err);
  return result;
}
