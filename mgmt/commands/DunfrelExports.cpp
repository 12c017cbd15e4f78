// The initialisation and information exports of Dunfrel.
#include "mgmt/commands/Dunfrel.h"
#include "mgmt/commands/MGTInit.h"
#include "mgmt/commands/MGTRpcClient.h"

namespace {

// The version goes at out[0] and the date at out[kReleaseDateOffset]. "0.1" with its terminator
// fills out[0..3], and the date with its terminator ends at out[16], hence 17 characters.
constexpr const char* kReleaseVersion = "0.1";
constexpr const char* kReleaseDate = "12-12-2000";
constexpr int kReleaseDateOffset = 6;

// Copies an ASCII text with its terminator.
void WriteText(MGTCHAR* out, const char* text) {
  // The do-while writes the terminator too. Each char is cast to MGTCHAR, so the same text serves
  // both widths.
  do {
    *out++ = static_cast<MGTCHAR>(*text);
  } while (*text++ != '\0');
}

}  // namespace

extern "C" int MGTInit(InitStructT* init, MGTCHAR** subnets, IPRangeT** ranges, ErrorStructT* err) {
  return RunMGTInit(init, subnets, ranges, err);
}

extern "C" int GetReleaseInfo(MGTCHAR* out) {
  WriteText(out, kReleaseVersion);
  WriteText(out + kReleaseDateOffset, kReleaseDate);
  return 1;
}

extern "C" int StartDebug(void*) {
  // The error record is local and discarded. The export returns 1 whatever the binding gives.
  ErrorStruct err{};
  MGTBinding binding = BindToService(&err);
  UnbindFromService(binding);
  return 1;
}
