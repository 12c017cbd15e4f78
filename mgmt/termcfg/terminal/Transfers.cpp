// Configuration and firmware transfers between the FTP server and the
// terminal. The terminal reports the end of each with a trap.
#include "mgmt/termcfg/Nostel.h"
#include "mgmt/termcfg/NostelErrors.h"
#include "mgmt/termcfg/terminal/TerminalRequest.h"

namespace {

struct Transfer {
  const char* operation;  // names the trap-server failure
  int direction;
  int kind;
  int failureCode;
  const char* failureText;
};

constexpr Transfer kUploadConfig{"UploadConfig", kXferUpload, kXferConfiguration, kNostelUploadConfig,
                                 "SetUploadConfig: SetSNMPUpDownLoadFile failed"};
constexpr Transfer kDownloadConfig{"DownloadConfig", kXferDownload, kXferConfiguration, kNostelDownloadConfig,
                                   "DownloadConfig: SetSNMPUpDownLoadFile failed"};
constexpr Transfer kDownloadFirmware{"DownloadFirmware", kXferDownload, kXferFirmware, kNostelDownloadFirmware,
                                     "DownloadFirmware: SetSNMPUpDownloadFile failed"};

int Run(const Transfer& transfer, TerminalRequest& request, XferStruct* xfer) {
  if (SetSNMPUpDownLoadFile(request.get(), xfer, transfer.direction, transfer.kind, request.init(), request.err()) ==
      1) {
    return 1;
  }
  ReportNostelError(request.err(), transfer.failureCode, request.Value(), transfer.failureText);
  return 0;
}

int Start(const Transfer& transfer, MacIpEntry* unit, InitStruct* init, XferStruct* xfer, ErrorStruct* err) {
  if (unit == nullptr || init == nullptr || xfer == nullptr) return 0;
  TerminalRequest request(unit, init, err);
  if (request.SetTrapServerFirst(transfer.operation) == 0) return 0;
  return Run(transfer, request, xfer);
}

}  // namespace

extern "C" int UploadConfig(MacIpEntry* unit, InitStruct* init, XferStruct* xfer, ErrorStruct* err) {
  return Start(kUploadConfig, unit, init, xfer, err);
}

extern "C" int DownloadFirmware(MacIpEntry* unit, InitStruct* init, XferStruct* xfer, ErrorStruct* err) {
  return Start(kDownloadFirmware, unit, init, xfer, err);
}

extern "C" int DownloadConfig(MacIpEntry* unit, InitStruct* init, XferStruct* xfer, ErrorStruct* err) {
  if (unit == nullptr || init == nullptr || xfer == nullptr) return 0;
  TerminalRequest request(unit, init, err);
  if (request.SetTrapServerFirst(kDownloadConfig.operation) == 0) return 0;
  // Whether the terminal adds the file to its configuration or replaces it;
  // the transfer goes ahead even when the terminal does not take the choice.
  request.Set("EntOidCfgDnldReboot", xfer->append != 0 ? "1" : "2");
  return Run(kDownloadConfig, request, xfer);
}
