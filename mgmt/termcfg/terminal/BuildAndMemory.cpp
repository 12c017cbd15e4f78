// The terminal's build, memory size and flash size.
#include <algorithm>
#include <climits>
#include <string>

#include "mgmt/termcfg/terminal/BuildNumber.h"
#include "mgmt/termcfg/Nostel.h"
#include "mgmt/termcfg/terminal/TerminalRequest.h"
#include "mgmt/termcfg/TextRules.h"
#include "platform/text/bounded_copy.h"

namespace {

constexpr long long kBytesPerMegabyte = 1048576;
constexpr const char* kHardwareKey = "Hardware\\PRYX";
constexpr int kRamSizeType = 2;
constexpr int kFlashSizeType = 1;

// Clamps sums into int: two flash sizes of INT_MAX each give INT_MAX rather than a wrapped value.
int HeldInInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// The build number from the caller's text, or read from the terminal when
// the caller has none; kUnreadableBuild when the terminal does not answer.
int BuildOf(TerminalRequest& request, const char* build) {
  // A caller's build text wins even when it is unreadable: "abc" gives kUnreadableBuild without
  // asking the terminal.
  if (build != nullptr && *build != '\0') return BuildNumberOf(build);
  // An unreadable build counts as kUnreadableBuild, which is above kFirstRegistrySizesBuild, so
  // the sizes are then read from the registry.
  return request.Get("EntOidBuildNum") == 1 ? BuildNumberOf(request.Value()) : kUnreadableBuild;
}

// A number the terminal answers, 0 when the query fails.
long long NumberOrZero(TerminalRequest& request, std::string_view name) {
  return request.Get(name) == 1 ? LeadingDecimal(request.Value()) : 0;
}

long long RegistryNumberOrZero(TerminalRequest& request, const char* valueName, int valueType) {
  return request.RegistryValue(kHardwareKey, valueName, valueType) == 1 ? LeadingDecimal(request.Value()) : 0;
}

int MemoryMegabytes(TerminalRequest& request, int build) {
  if (build < kFirstRegistrySizesBuild) {
    // Older builds report the three memory banks in bytes.
    const long long bytes = NumberOrZero(request, "EntOidRamBase") + NumberOrZero(request, "EntOidRamVid") +
                            NumberOrZero(request, "EntOidRamExt");
    // Example: banks of 33554432, 16777216 and 16777216 bytes sum to 64 MB; integer division drops
    // any part below a whole megabyte.
    return HeldInInt(bytes / kBytesPerMegabyte);
  }
  // The registry value is taken as megabytes as it stands, with no division.
  return HeldInInt(RegistryNumberOrZero(request, "RamSize", kRamSizeType));
}

int FlashMegabytes(TerminalRequest& request, int build) {
  if (build < kFirstRegistrySizesBuild) return 0;  // older builds do not report it
  return HeldInInt(RegistryNumberOrZero(request, "Flash1Size", kFlashSizeType) +
                   RegistryNumberOrZero(request, "Flash2Size", kFlashSizeType));
}

using SizeQuery = int (*)(TerminalRequest&, int);

// Shared by all four exported size queries. The output is zeroed first, so a null unit or init
// leaves 0, and the build is resolved once before the chosen size query runs on the same request.
int QuerySize(SizeQuery query, MacIpEntry* unit, InitStruct* init, int* megabytes, ErrorStruct* err,
              const char* build) {
  if (megabytes != nullptr) *megabytes = 0;
  if (unit == nullptr || init == nullptr || megabytes == nullptr) return 0;
  TerminalRequest request(unit, init, err);
  *megabytes = query(request, BuildOf(request, build));
  // A size of 0 counts as failure, so older builds always fail the flash query.
  return *megabytes != 0 ? 1 : 0;
}

}  // namespace

// Returns the raw result of the GET and copies the build text only on 1, leaving out unchanged
// otherwise.
extern "C" int GetBuildInfo(MacIpEntry* unit, InitStruct* init, char* out, ErrorStruct* err) {
  if (unit == nullptr || init == nullptr || out == nullptr) return 0;
  TerminalRequest request(unit, init, err);
  const int result = request.Get("EntOidBuildNum");
  if (result == 1) tolmira::text::copy_bounded(out, kNostelTextOutputSize, request.Value());
  return result;
}

// Without a build text, the build is always read from the terminal first.
extern "C" int GetMemoryConfig(MacIpEntry* unit, InitStruct* init, int* megabytes, ErrorStruct* err) {
  return QuerySize(&MemoryMegabytes, unit, init, megabytes, err, nullptr);
}

extern "C" int GetMemoryConfigEx(MacIpEntry* unit, InitStruct* init, int* megabytes, ErrorStruct* err,
                                 const char* build) {
  return QuerySize(&MemoryMegabytes, unit, init, megabytes, err, build);
}

extern "C" int GetFlashConfig(MacIpEntry* unit, InitStruct* init, int* megabytes, ErrorStruct* err) {
  return QuerySize(&FlashMegabytes, unit, init, megabytes, err, nullptr);
}

extern "C" int GetFlashConfigEx(MacIpEntry* unit, InitStruct* init, int* megabytes, ErrorStruct* err,
                                const char* build) {
  return QuerySize(&FlashMegabytes, unit, init, megabytes, err, build);
}
