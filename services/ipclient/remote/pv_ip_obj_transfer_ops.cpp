// File transfer between the server and the terminal: block transfers with
// a version-2 agent, transfers delegated to the FTP client of a version-3
// agent, and the object's FTP credentials.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/fs/files/fd_io.h"
#include "platform/fs/files/file_ops.h"
#include "platform/fs/files/find_files.h"
#include "platform/fs/files/file_content.h"
#include "platform/fs/paths/path_map.h"
#include "platform/fs/paths/path_text.h"
#include "platform/text/text.h"
#include "services/common/service_log.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/remote/file_delegation.h"
#include "services/ipclient/remote/operation_result.h"
#include "services/ipclient/remote/payload_args.h"
#include "services/ipclient/remote/pv_ip_obj.h"

namespace fs = tolmira::fs;

namespace {

// A whole version-2 send is tried up to 5 times and a fetch up to 6, stopping at the first result
// of 0. Opening the fetch destination is tried up to 4 times.
constexpr int kSendAttempts = 5;
constexpr int kFetchAttempts = 6;
constexpr int kOpenDestinationAttempts = 4;
// One block fills one packet payload, in both directions of a version-2 transfer.
constexpr int kBlockSize = static_cast<int>(kAgentPayloadSize);

// Characters kept of the object's own FTP settings.
constexpr std::size_t kFtpServerChars = 512;
constexpr std::size_t kFtpUserChars = 128;
constexpr std::size_t kFtpPasswordChars = 128;

// Results of a version-2 block fetch before it is turned into the
// member's result.
constexpr int kFetchEnded = 2;

// An unmappable path and a failed open both give an invalid descriptor. The 0666 mode only matters
// when the flags create the file.
fs::UniqueFd OpenServerFile(const std::wstring& path, int flags) {
  const auto mapped = fs::map_path(path);
  if (!mapped) return fs::UniqueFd{};
  return fs::UniqueFd(::open(mapped->c_str(), flags | O_CLOEXEC, 0666));
}

// A repository path may have lost its leading backslashes (a script makes
// it repository-relative), which are put back for a second try.
bool MayLackLeadingBackslashes(const std::wstring& path) { return path.empty() || path.front() != L'\\'; }

// The source of a send.
fs::UniqueFd OpenRepositoryFile(const std::wstring& path, int flags) {
  fs::UniqueFd file = OpenServerFile(path, flags);
  // For "dir\file", the second try opens "\\dir\file"; the literal L"\\\\" is two backslashes.
  if (!file.valid() && MayLackLeadingBackslashes(path)) file = OpenServerFile(L"\\\\" + path, flags);
  return file;
}

// The destination of a fetch, replaced only once the file came whole, so
// that whoever waits for it to appear (the console's diagnostics) never
// reads a part of it.
std::optional<fs::FileReplacement> BeginFetchTarget(const std::wstring& path) {
  auto target = fs::FileReplacement::begin(path);
  // The same second try as for a send, with two backslashes put in front of the path.
  if (!target && MayLackLeadingBackslashes(path)) target = fs::FileReplacement::begin(L"\\\\" + path);
  if (!target) return std::nullopt;
  return std::move(*target);
}

// Files whose name begins with a dot are this platform's hidden files; it
// has no system files.
bool IsHiddenServerFile(const std::wstring& path) {
  const auto mapped = fs::map_path(path);
  if (!mapped) return false;
  const std::string name = mapped->filename().string();
  return !name.empty() && name.front() == '.';
}

// A null text gives an empty string, and a longer text is cut to maxChars characters.
std::wstring Bounded(const wchar_t* text, std::size_t maxChars) {
  if (text == nullptr) return {};
  std::wstring value(text);
  if (value.size() > maxChars) value.resize(maxChars);
  return value;
}

// The result refers to one of the arguments, so both must outlive its use.
const std::wstring& OwnOrGlobal(const std::wstring& own, const std::wstring& global) {
  return own.empty() ? global : own;
}

}  // namespace

// The values are kept cut to 512, 128 and 128 characters. A null or empty argument empties the
// setting, so EffectiveFileTransferInfo falls back to the global one. The result is false in every
// case.
bool PV_IP_Obj::SetFileTransferInfo(const wchar_t* server, const wchar_t* user, const wchar_t* password) {
  m_ftpServer = Bounded(server, kFtpServerChars);
  m_ftpUser = Bounded(user, kFtpUserChars);
  m_ftpPassword = Bounded(password, kFtpPasswordChars);
  return false;
}

PV_IP_Obj::FileTransferInfo PV_IP_Obj::EffectiveFileTransferInfo() const {
  // The global settings are read anew on each call, and every field is chosen on its own by
  // OwnOrGlobal.
  const GlobalTransferSettings global = GetGlobalTransferSettings();
  return {OwnOrGlobal(m_deliveryType, global.deliveryType), OwnOrGlobal(m_ftpServer, global.ftpServer),
          OwnOrGlobal(m_ftpUser, global.ftpUser), OwnOrGlobal(m_ftpPassword, global.ftpPassword)};
}

int PV_IP_Obj::PivoSendFile(const wchar_t* source, const wchar_t* destination, const wchar_t* localCopy) {
  int seconds = FileDelegationSeconds();
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::wstring sourceText = source == nullptr ? L"" : source;
  const std::wstring destinationText = destination == nullptr ? L"" : destination;

  // A version-2 agent gets the file in blocks directly. The loop returns the last attempt's result
  // when no attempt returns 0.
  if (m_protocolVersion == kAgentProtocolVersion2) {
    int result = -1;
    for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
      result = SendFileInBlocks(sourceText, destinationText);
      if (result == 0) break;
    }
    return result;
  }

  // For a delegated send, an existing local copy only sizes the timeout, and a folder there fails
  // with -6. A missing or null local copy keeps the default timeout.
  if (localCopy != nullptr && fs::file_exists(localCopy)) {
    const auto attributes = fs::attributes(localCopy);
    if (attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return -6;
    const auto size = fs::get_file_size(localCopy);
    seconds = SendFileDelegationSeconds(seconds, size ? std::optional(*size) : std::nullopt);
  }
  LogMessage(LogLevel::debug, L"FTP Send File Timout: %d", seconds);
  return DelegateTransfer(AGENT_SEND_FILE, EffectiveFileTransferInfo(), sourceText, destinationText, seconds);
}

int PV_IP_Obj::DelegateTransfer(std::int32_t command, const FileTransferInfo& info, const std::wstring& source,
                                const std::wstring& destination, int seconds) {
  // The six texts go in this order: delivery type, server, user, password, source, destination.
  const std::string texts[] = {ToPayloadText(info.deliveryType.c_str()), ToPayloadText(info.server.c_str()),
                               ToPayloadText(info.user.c_str()),         ToPayloadText(info.password.c_str()),
                               ToPayloadText(source.c_str()),            ToPayloadText(destination.c_str())};
  std::size_t length = 0;
  // Each text takes one extra byte. For example, texts of 3, 10, 5, 8, 20 and 20 characters need
  // 66 + 6 = 72 bytes.
  for (const std::string& text : texts) length += text.size() + 1;
  if (length > kAgentPayloadSize) return PIVO_TOO_LONG;
  // The packet is reset whole so that no argument or count from a previous request goes along.
  m_packet = AGENT_PACKET{};
  // The raw result of the exchange is returned, without OperationResult.
  return RequestTexts(command, {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]}, seconds);
}

int PV_IP_Obj::SendFileInBlocks(const std::wstring& source, const std::wstring& destination) {
  const std::string target = ToPayloadText(destination.c_str());
  if (target.size() >= kAgentPayloadSize) return PIVO_TOO_LONG;
  const fs::UniqueFd file = OpenRepositoryFile(source, O_RDONLY);
  if (!file.valid()) return -5;

  // Argument 0 with the destination name opens the target on the terminal. Any other result ends
  // the send with that result before a block is read.
  m_packet.argument = 0;
  const int opened = OperationResult(RequestTexts(AGENT_SEND_CHUNK, {target}), PIVO_NO_REPLY, -4);
  if (opened != 0) return opened;

  // Blocks are numbered from 1, and a read shorter than a block ends the send after that block
  // goes out. A file exactly two blocks long sends blocks 1 and 2 full, then an empty block 3; an
  // empty file sends one empty block 1.
  for (std::int32_t block = 1;; ++block) {
    char bytes[kBlockSize];
    const long read = fs::read_some(file.get(), bytes, sizeof bytes);
    if (read < 0) return -5;
    m_packet.command = AGENT_SEND_CHUNK;
    m_packet.argument = block;
    m_packet.count = static_cast<std::int32_t>(read);
    // The payload is zeroed so that the bytes after a short block's count are zero.
    m_packet.payload.fill(0);
    std::copy_n(bytes, read, m_packet.payload.begin());
    const int sent = OperationResult(Request(kTransactSeconds), PIVO_NO_REPLY);
    if (sent != 0) return sent;
    if (read < kBlockSize) break;
  }
  // A dot-named source gets the hidden attribute on its terminal copy, and the result of setting
  // it becomes the send's result.
  if (IsHiddenServerFile(source)) return PivoSetAttribs(destination.c_str(), true, false);
  return 0;
}

int PV_IP_Obj::PivoXCopy(const wchar_t* source, const wchar_t* destination, const wchar_t*) {
  // The third argument is ignored, and no local copy is given, so the default delegation timeout
  // applies.
  return PivoSendFile(source, destination, nullptr);
}

int PV_IP_Obj::PivoGetFile(const wchar_t* source, const wchar_t* destination) {
  if (!m_connected) return PIVO_NOT_CONNECTED;
  const std::wstring sourceText = source == nullptr ? L"" : source;
  const std::wstring destinationText = destination == nullptr ? L"" : destination;

  if (m_protocolVersion == kAgentProtocolVersion2) {
    int result = -1;
    for (int attempt = 0; attempt < kFetchAttempts; ++attempt) {
      result = FetchFileInBlocks(sourceText, destinationText);
      if (result == 0) break;
    }
    return result;
  }

  // FetchTarget picks the delivery type, the credentials and the path the agent delivers to. Its
  // path takes the place of the caller's destination in the request.
  const DelegatedFetchTarget target = FetchTarget(destinationText);
  const int seconds = FileDelegationSeconds();
  LogMessage(LogLevel::debug, L"Get File Timeout: %d", seconds);
  return DelegateTransfer(AGENT_GET_FILE, {target.deliveryType, target.server, target.user, target.password},
                          sourceText, target.path, seconds);
}

int PV_IP_Obj::FetchFileInBlocks(const std::wstring& source, const std::wstring& destination) {
  const std::string sourcePayload = ToPayloadText(source.c_str());
  if (sourcePayload.size() >= kAgentPayloadSize) return PIVO_TOO_LONG;
  std::optional<fs::FileReplacement> target;
  // Each attempt tries the destination as given and then with two leading backslashes.
  for (int attempt = 0; attempt < kOpenDestinationAttempts && !target; ++attempt) {
    target = BeginFetchTarget(destination);
  }
  if (!target) return -4;

  int result = 0;
  // Each request carries the byte offset of its block in argument, cut to 32 bits, and the offset
  // grows by one block per round.
  for (std::int64_t offset = 0; result == 0; offset += kBlockSize) {
    m_packet.argument = static_cast<std::int32_t>(offset);
    result = RequestTexts(AGENT_FILE_CHUNK, {sourcePayload});
    if (result != 0) break;
    // A block longer than the payload is a broken reply.
    if (m_packet.count < 0 || m_packet.count > kBlockSize) {
      result = -5;
      break;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(m_packet.payload.data()),
                                 static_cast<std::size_t>(m_packet.count));
    if (target->write(bytes) != ERROR_SUCCESS) {
      result = -5;
      break;
    }
    // The version-2 layout ends on an empty block; other layouts end on a short one. So in version
    // 2, even a short last block is followed by one more request that returns nothing.
    const bool last = Layout() == AgentLayout::version2 ? m_packet.count == 0 : m_packet.count < kBlockSize;
    if (last) result = kFetchEnded;
  }
  // The file as it was before is left alone unless the fetch came whole.
  if (result == kFetchEnded) return target->commit(fs::Durability::unsynced) == ERROR_SUCCESS ? 0 : 2;
  // A request result of 1 stays 1, and -1 becomes PIVO_NO_REPLY. Every other failure, including a
  // bad block or a failed write (-5), gives 2, and no failure commits the target.
  if (result == 1 || result == -1) return result == 1 ? 1 : PIVO_NO_REPLY;
  return 2;
}

int PV_IP_Obj::PivoCopyAll(const wchar_t* localFolder, const wchar_t* terminalFolder, const wchar_t* extension) {
  const std::wstring folder = localFolder == nullptr ? L"" : localFolder;
  // A null extension makes the suffix just ".".
  const std::wstring suffix = L"." + std::wstring(extension == nullptr ? L"" : extension);
  const auto entries = fs::find_files(fs::join_path_text(folder, L"*" + suffix));
  // No folder or no match returns 0, the same as when every file was sent.
  if (!entries) return 0;
  int failed = 0;
  for (const fs::DirEntry& entry : *entries) {
    if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    // Only names that really end in the suffix, compared without case, are sent.
    if (entry.name.size() < suffix.size() ||
        !tolmira::text::iequals(std::wstring_view(entry.name).substr(entry.name.size() - suffix.size()), suffix)) {
      continue;
    }
    // The terminal path is joined with a backslash, whatever the server's separator is.
    const std::wstring target = std::wstring(terminalFolder == nullptr ? L"" : terminalFolder) + L"\\" + entry.name;
    if (PivoSendFile(fs::join_path_text(folder, entry.name).c_str(), target.c_str(), nullptr) != 0) ++failed;
  }
  // The count of failed sends is returned, not a status code.
  return failed;
}
