// The commands that send a file to a terminal (SF) and fetch its
// configuration (GF) through an FTP server; the terminal announces the end
// of the transfer with a trap.
#include <string.h>

#include <string>
#include <vector>

#include "common/password_scrambler.h"
#include "mgmt/commands/handlers/CommandHandlers.h"
#include "mgmt/commands/MgtSettings.h"
#include "mgmt/commands/handlers/TrapWait.h"
#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "mgmt/termcfg/Nostel.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace {

using tolmira::text::copy_bounded;

constexpr std::size_t kTransferParameters = 6;
constexpr std::size_t kServerPosition = 2;
constexpr std::size_t kUserPosition = 3;
constexpr std::size_t kPasswordPosition = 4;
constexpr std::size_t kKindPosition = 5;
constexpr std::size_t kPathPosition = 6;
constexpr std::size_t kAppendPosition = 7;

constexpr int kMgtInsufficientParameters = 1200;
constexpr int kMgtDecryptFailure = 1002;
constexpr int kMgtBadConnection = 1003;
constexpr int kMgtPathLeavesFolder = 1217;

constexpr const char* kFirmwareDestination = "fw.bin";
constexpr const char* kConfigDestination = "Setting.reg";
constexpr const char* kConfigSource = "setting.reg";

bool IsOneOf(std::string_view word, std::initializer_list<const char*> choices) {
  for (const char* choice : choices) {
    if (SameWord(word, choice)) return true;
  }
  return false;
}

// Whether a path holds a ".." step, which could leave the FTP folder that
// the path is put in.
bool ClimbsOut(std::string_view path) {
  std::size_t begin = 0;
  while (begin <= path.size()) {
    std::size_t end = path.find_first_of("\\/", begin);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(begin, end - begin) == "..") return true;
    begin = end + 1;
  }
  return false;
}

// The checks before the terminal is touched: enough parameters, an FTP
// connection and a path that stays in the FTP folder.
int CheckTransferParameters(const CommandParameters& params, const char* command, const char* procName,
                            ErrorStruct* err) {
  if (params.size() < kTransferParameters) {
    return CommandFailure(err, kMgtInsufficientParameters,
                          tolmira::text::format("%s: Insufficient parameters", command).c_str());
  }
  if (!SameWord(Parameter(params, 1), "ftp")) {
    return CommandFailure(err, kMgtBadConnection,
                          tolmira::text::format("%s: connection type not valid", procName).c_str());
  }
  if (ClimbsOut(Parameter(params, kPathPosition))) {
    return CommandFailure(err, kMgtPathLeavesFolder,
                          tolmira::text::format("%s: file path may not leave the FTP folder", command).c_str());
  }
  return 1;
}

// The path on the server: the FTP folder in front, a leading "/" and only
// "/" as separator.
std::string ServerPath(const CommandParameters& params, InitStruct* init, ErrorStruct* err) {
  std::string path = Parameter(params, kPathPosition);
  PrefixFTPPath(path, init, err);
  if (!path.starts_with('\\') && !path.starts_with('/')) path = '/' + path;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// Server, user and the unscrambled password of the command; false when the
// password does not unscramble to one that fits the record.
bool FillServer(XferStruct& xfer, const CommandParameters& params) {
  copy_bounded(xfer.server, std::string_view(Parameter(params, kServerPosition)));
  copy_bounded(xfer.user, std::string_view(Parameter(params, kUserPosition)));
  const std::optional<std::wstring> plain =
      UnscramblePasswordText(tolmira::text::widen(std::string_view(Parameter(params, kPasswordPosition))));
  if (!plain || plain->empty()) return false;
  const std::string password = tolmira::text::narrow(*plain);
  if (password.size() >= sizeof xfer.password) return false;
  copy_bounded(xfer.password, std::string_view(password));
  return true;
}

void WipePassword(XferStruct& xfer) { explicit_bzero(xfer.password, sizeof xfer.password); }

// The transfer's end: the transfer trap within [Misc] `timeoutKey` seconds.
// A missing key fails the command with the lookup's code.
int AwaitTransfer(PreparedCommand& command, const char* timeoutKey, const TrapWaitStart& start, ErrorStruct* err) {
  std::vector<char> value(kGetINIValueStrBufferSize);
  if (GetINIValueStr(value.data(), "Misc", timeoutKey, "", command.init.get(), err) != 1) return 0;
  return WaitTransferTrap(command.unit, LeadingNumber(value.data()), start, err);
}

using TransferCall = int (*)(MacIpEntry*, InitStruct*, XferStruct*, ErrorStruct*);

int RunTransfer(PreparedCommand& command, XferStruct& xfer, TransferCall transfer, const char* timeoutKey,
                ErrorStruct* err) {
  const TrapWaitStart start = NoteTrapWaitStart(command.unit);
  const int result = transfer(&command.unit, command.init.get(), &xfer, err);
  WipePassword(xfer);
  if (result != 1) return 0;
  return AwaitTransfer(command, timeoutKey, start, err);
}

// Splits the parameters and checks them, then makes the unit ready.
std::optional<PreparedCommand> PrepareTransfer(const char* macText, CommandStruct* cmd, const char* command,
                                               const char* procName, ErrorStruct* err) {
  CommandParameters params;
  if (SplitParameters(cmd, params, err) != 1) return std::nullopt;
  if (CheckTransferParameters(params, command, procName, err) != 1) return std::nullopt;
  return PrepareCommand(macText, cmd, kTransferParameters, "", err);
}

}  // namespace

int SFProc(const char* macText, CommandStruct* cmd, ErrorStruct* err) {
  std::optional<PreparedCommand> command = PrepareTransfer(macText, cmd, "SFProc", "SFproc", err);
  if (!command) return 0;
  const CommandParameters& params = command->params;
  const std::string_view kind = Parameter(params, kKindPosition);
  XferStruct xfer{};
  const std::string path = ServerPath(params, command->init.get(), err);
  copy_bounded(xfer.source, std::string_view(path));

  if (IsOneOf(kind, {"Pryxfirmware", "CEfirmware"})) {
    copy_bounded(xfer.destName, kFirmwareDestination);
    if (!FillServer(xfer, params)) {
      return CommandFailure(err, kMgtDecryptFailure, "SFProc (Firmware):FTP password could not be decrypted");
    }
    DebugLog(tolmira::text::format("SFProc: Download Firmware path is %s", path).c_str());
    return RunTransfer(*command, xfer, DownloadFirmware, "DLFWTimeout", err);
  }
  if (IsOneOf(kind, {"Pryxconfig", "CEconfig"})) {
    copy_bounded(xfer.destName, kConfigDestination);
    if (!FillServer(xfer, params)) {
      return CommandFailure(err, kMgtDecryptFailure, "SFProc (Config):FTP password could not be decrypted");
    }
    const char* mode = Parameter(params, kAppendPosition);
    // Anything but "replace" or "append" leaves the kind of download open:
    // the command is refused rather than guessing.
    if (mode == nullptr || !IsOneOf(mode, {"replace", "append"})) {
      WipePassword(xfer);
      return CommandFailure(err, kMgtInsufficientParameters, "SFProc: Append or replace not specified");
    }
    xfer.append = SameWord(mode, "append") ? 1 : 0;
    DebugLog(tolmira::text::format("SFProc: Download Config path is %s", path).c_str());
    return RunTransfer(*command, xfer, DownloadConfig, "DLCFGTimeout", err);
  }
  return CommandFailure(err, kMgtInsufficientParameters, "SFProc: Firmware or Config not specified");
}

int GFProc(const char* macText, CommandStruct* cmd, ErrorStruct* err) {
  std::optional<PreparedCommand> command = PrepareTransfer(macText, cmd, "GFProc", "GFproc", err);
  if (!command) return 0;
  const CommandParameters& params = command->params;
  if (!IsOneOf(Parameter(params, kKindPosition), {"Pryxconfig", "CEConfig"})) {
    return CommandFailure(err, kMgtInsufficientParameters, "GFProc: config not specified");
  }
  XferStruct xfer{};
  copy_bounded(xfer.source, kConfigSource);
  const std::string path = ServerPath(params, command->init.get(), err);
  copy_bounded(xfer.destName, std::string_view(path));
  if (!FillServer(xfer, params)) {
    return CommandFailure(err, kMgtDecryptFailure, "GFProc:FTP password could not be decrypted");
  }
  DebugLog(tolmira::text::format("GFProc: Config upload path is %s", path).c_str());
  return RunTransfer(*command, xfer, UploadConfig, "ULCFGTimeout", err);
}
