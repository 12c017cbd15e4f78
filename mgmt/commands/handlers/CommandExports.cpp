// The command processor's exports, MGTSetKnownNetworks and
// MGTSetKnownClient, in the character width of the build; the wide forms
// convert to the 8-bit ones.
#include <string>

#include "mgmt/commands/Dunfrel.h"
#include "mgmt/commands/discovery/KnownNetworks.h"
#include "mgmt/commands/discovery/UnitFamilies.h"
#include "mgmt/commands/handlers/ProcCommand.h"

#ifdef DUNFREL_WIDE
#include "mgmt/commands/WideConversion.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"

// Narrows the MAC text, parameters, code and delimiter, runs the 8-bit processor on the copies,
// then widens the error record back.
extern "C" int ProcCommand(const wchar_t* macText, CommandStructW* cmd, ErrorStructW* err) {
  using tolmira::text::field_view;
  const std::string mac = macText != nullptr ? tolmira::text::narrow(macText) : std::string();
  // The narrowed text must outlive RunProcCommand, because narrow.params points into it; it is not
  // const because the record's field takes a char pointer.
  std::string params = cmd->params != nullptr ? tolmira::text::narrow(cmd->params) : std::string();
  CommandStruct narrow{};
  NarrowField(narrow.code, field_view(cmd->code));
  NarrowField(narrow.delimiter, field_view(cmd->delimiter));
  // A null parameter pointer stays null, so the splitter reports the same missing-parameter error
  // as in the narrow build.
  narrow.params = cmd->params != nullptr ? params.data() : nullptr;
  ErrorStruct narrowErr{};
  // The narrow call always gets a record, and the caller's err is optional: it is written only
  // when it is given.
  const int result = RunProcCommand(mac.c_str(), &narrow, &narrowErr);
  if (err != nullptr) *err = WidenErrorRecord(narrowErr);
  return result;
}

extern "C" int MGTSetKnownNetworks(wchar_t** subnets, IPRangeW** ranges) {
  // The lists are read from the narrowed copy, which keeps them alive for the call.
  InitCopy narrow = NarrowInitCopy(InitStructW{}, subnets, ranges);
  return SetKnownNetworks(narrow.get()->SubnetList, narrow.get()->RangeList);
}

extern "C" int MGTSetKnownClient(const wchar_t* macText, const wchar_t* os) {
  // Either null input returns 0 without registering anything.
  if (macText == nullptr || os == nullptr) return 0;
  return KnowClientFamily(tolmira::text::narrow(macText), tolmira::text::narrow(os));
}
#else
extern "C" int ProcCommand(const char* macText, CommandStruct* cmd, ErrorStruct* err) {
  return RunProcCommand(macText, cmd, err);
}

extern "C" int MGTSetKnownNetworks(char** subnets, IPRange** ranges) { return SetKnownNetworks(subnets, ranges); }

extern "C" int MGTSetKnownClient(const char* macText, const char* os) {
  if (macText == nullptr || os == nullptr) return 0;
  return KnowClientFamily(macText, os);
}
#endif
