// File transfers: blocks of a version-2 server, and transfers delegated to
// the terminal's FTP client.

#include <algorithm>
#include <cctype>
#include <array>
#include <chrono>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/base/win_types.h"
#include "terminal/agent/handlers/agent_handlers.h"
#include "terminal/agent/terminal/child_process.h"

namespace fs = std::filesystem;

namespace {

// Status of a fetch whose file cannot be opened.
constexpr std::int32_t kCannotOpenFile = 1;

// A delegated transfer must end before the server stops waiting for it.
constexpr std::chrono::milliseconds kTransferWait{std::chrono::minutes(3)};

constexpr const char* kFtpClient = "/usr/bin/curl";

// The texts of a delegated transfer: delivery type, FTP server, user,
// password, source and destination.
struct Delegation {
  std::string deliveryType;
  std::string server;
  std::string user;
  std::string password;
  std::string source;
  std::string destination;
};

Delegation ReadDelegation(const AGENT_PACKET& request) {
  return {PayloadText(request, 0), PayloadText(request, 1), PayloadText(request, 2),
          PayloadText(request, 3), PayloadText(request, 4), PayloadText(request, 5)};
}

// A value of the FTP client's settings, quoted as its configuration
// syntax wants: a quote and a backslash escaped, and the characters that
// could end the line written as their escapes, so that no text adds a line
// of settings.
std::string ConfigValue(const std::string& value) {
  std::string quoted = "\"";
  for (char c : value) {
    switch (c) {
      case '"':
      case '\\': quoted += '\\'; quoted += c; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      case '\v': quoted += "\\v"; break;
      default: quoted += c;
    }
  }
  return quoted + "\"";
}

bool HasControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return std::iscntrl(static_cast<unsigned char>(c)) != 0; });
}

// The URL of a file on the FTP server: the path with slashes and each
// character outside the unreserved set percent-encoded.
std::string FtpUrl(const std::string& server, const std::string& path) {
  std::string url = "ftp://" + server;
  if (path.empty() || (path.front() != '\\' && path.front() != '/')) url += '/';
  for (unsigned char c : path) {
    if (c == '\\') c = '/';
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      url += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

// Runs the FTP client with its settings on standard input, so that the
// password never appears on a command line. Returns the status of the
// reply and puts the client's complaint into the reply's payload.
void RunFtpClient(const AgentContext& context, const Delegation& delegation, const std::string& url,
                  const std::string& transferLine, AGENT_PACKET& reply) {
  if (delegation.deliveryType != "FTP" || delegation.server.empty() ||
      delegation.server.find_first_of("/\\@\r\n\" ") != std::string::npos) {
    reply.status = ERROR_INVALID_PARAMETER;
    SetPayloadTexts(reply, {"unsupported delivery type or server"});
    return;
  }
  if (HasControlCharacter(delegation.user) || HasControlCharacter(delegation.password)) {
    reply.status = ERROR_INVALID_PARAMETER;
    SetPayloadTexts(reply, {"the FTP user or password holds a control character"});
    return;
  }
  std::string config = "silent\nshow-error\nfail\nurl = " + ConfigValue(url) + "\n" + transferLine;
  if (!delegation.user.empty()) config += "user = " + ConfigValue(delegation.user + ":" + delegation.password) + "\n";
  const ChildOutcome outcome =
      RunChild({kFtpClient, "--config", "-"}, context.disk.Root().string(), config, kTransferWait);
  if (!outcome.started || !outcome.exitCode || *outcome.exitCode != 0) {
    reply.status = outcome.exitCode ? ERROR_BAD_NETPATH : ERROR_TIMEOUT;
    std::string text = outcome.errorText;
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    text.resize(std::min<std::size_t>(text.size(), kAgentPayloadSize - 1));
    SetPayloadTexts(reply, {text});
  }
}

}  // namespace

void HandleFileChunk(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  const auto path = context.disk.Resolve(PayloadText(request));
  std::ifstream in;
  if (path) in.open(*path, std::ios::binary);
  if (!in.is_open() || request.argument < 0) {
    reply.status = kCannotOpenFile;
    return;
  }
  in.seekg(request.argument);
  std::array<char, kAgentPayloadSize> bytes{};
  in.read(bytes.data(), bytes.size());
  const std::streamsize got = std::max<std::streamsize>(in.gcount(), 0);
  reply.count = static_cast<std::int32_t>(got);
  reply.payload.fill(0);
  std::copy_n(bytes.begin(), got, reply.payload.begin());
}

void HandleSendChunk(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  AgentSessionState& session = *context.session;
  if (request.argument == 0) {
    // The first block names the file, which is created or emptied.
    session.upload = std::ofstream();
    session.nextUploadBlock = 0;
    const auto path = context.disk.Resolve(PayloadText(request));
    if (!path) {
      reply.status = ERROR_ACCESS_DENIED;
      return;
    }
    session.upload.open(*path, std::ios::binary | std::ios::trunc);
    if (!session.upload) {
      reply.status = ERROR_PATH_NOT_FOUND;
      return;
    }
    session.nextUploadBlock = 1;
    return;
  }
  if (!session.upload.is_open() || request.argument != session.nextUploadBlock || request.count < 0 ||
      request.count > static_cast<std::int32_t>(kAgentPayloadSize)) {
    reply.status = ERROR_INVALID_PARAMETER;
    return;
  }
  session.upload.write(reinterpret_cast<const char*>(request.payload.data()), request.count);
  ++session.nextUploadBlock;
  // A block shorter than the payload is the last one.
  if (request.count < static_cast<std::int32_t>(kAgentPayloadSize)) session.upload.close();
  if (session.upload.fail()) reply.status = ERROR_CANTWRITE;
}

void HandleSendFile(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  // From the FTP server to the terminal.
  const Delegation delegation = ReadDelegation(request);
  const auto target = context.disk.Resolve(delegation.destination);
  if (!target) {
    reply.status = ERROR_ACCESS_DENIED;
    return;
  }
  RunFtpClient(context, delegation, FtpUrl(delegation.server, delegation.source),
               "output = " + ConfigValue(target->string()) + "\n", reply);
}

void HandleGetFile(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  // From the terminal to the FTP server.
  const Delegation delegation = ReadDelegation(request);
  const auto source = context.disk.Resolve(delegation.source);
  std::error_code error;
  if (!source || !fs::is_regular_file(*source, error)) {
    reply.status = kCannotOpenFile;
    return;
  }
  RunFtpClient(context, delegation, FtpUrl(delegation.server, delegation.destination),
               "upload-file = " + ConfigValue(source->string()) + "\n", reply);
}
