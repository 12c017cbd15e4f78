// Programming a file transfer in a terminal's transfer table.
#include <array>
#include <string>

#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/terminal/MacIpText.h"
#include "mgmt/snmp/snmp/SnmpSteps.h"
#include "mgmt/snmp/terminal/TerminalOperations.h"
#include "platform/text/bounded_copy.h"

namespace {

constexpr std::size_t kTrapIdAddressChars = 10;

// "DLF" or "ULF" and the last ten characters of the dotted address: the id
// that the terminal's completion trap carries.
std::string TransferTrapId(bool download, std::uint32_t ipNetworkOrder) {
  const std::string address = IpToText(ipNetworkOrder);
  const std::size_t start = address.size() > kTrapIdAddressChars ? address.size() - kTrapIdAddressChars : 0;
  return (download ? "DLF" : "ULF") + address.substr(start);
}

// It takes both fields as char arrays of any size; an empty given field falls back to the
// parameter block's field.
template <std::size_t N, std::size_t M>
std::string OrSetting(const char (&given)[N], const char (&setting)[M]) {
  const std::string_view text = tolmira::text::field_view(given);
  return std::string(text.empty() ? tolmira::text::field_view(setting) : text);
}

}  // namespace

extern "C" int SetSNMPUpDownLoadFile(SNMPRequest* req, XferStruct* xfer, int direction, int kind, InitStruct* init,
                                     ErrorStruct* err) {
  UseMgtIni(init);
  if (req == nullptr || xfer == nullptr) return 0;
  using tolmira::text::field_view;
  // This static value-initialized block is used when init is null, so the FTP fallbacks are then
  // built from zeroed fields.
  static const InitStruct kNoSettings{};
  const InitStruct& settings = init != nullptr ? *init : kNoSettings;
  // Any non-zero direction means a download, just as any non-zero kind below means a configuration
  // transfer.
  const bool download = direction != 0;
  // EntOidXferSubmit comes last, and SetInOrder stops at the first failed SET, so the terminal is
  // told to start only after every field has been written.
  const std::array<SetStep, 12> steps{{
      {"EntOidNumDLEntries", "1"},
      {"EntOidXferTrapID", TransferTrapId(download, req->unit != nullptr ? req->unit->ip : 0)},
      {"EntOidXferDirection", download ? "1" : "0"},
      {"EntOidXferSource", std::string(field_view(xfer->source))},
      {"EntOidXferDest", std::string(field_view(xfer->destName))},
      {"EntOidXferType", kind != 0 ? "1" : "0"},
      {"EntOidXferProtocol", "0"},
      {"EntOidXferServer", OrSetting(xfer->server, settings.FTPPATH)},
      {"EntOidXferUserName", OrSetting(xfer->user, settings.FTPUSR)},
      {"EntOidXferPassWord", OrSetting(xfer->password, settings.FTPPWD)},
      {"EntOidXferImediate", "0"},
      {"EntOidXferSubmit", "1"},
  }};
  // The caller's init, not settings, goes to the SETs, so a null init is passed through as it is.
  return SetInOrder(req, steps, init, err);
}
