// The loads of PreInit.Txt into the address table: the preload after every
// store of parameters, and the discovery mode that reads it again.
#include "mgmt/service/discovery/PreInitFile.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mgmt/commands/rpc/DebuggerTrace.h"
#include "mgmt/service/discovery/DiscoveryPasses.h"
#include "mgmt/service/discovery/MacIpTable.h"
#include "mgmt/service/rpc/StoredParameters.h"
#include "mgmt/snmp/config/ConfigFile.h"
#include "mgmt/snmp/terminal/MacIpText.h"
#include "mgmt/snmp/config/ShareConnection.h"
#include "platform/fs/files/file_content.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"

namespace {

using tolmira::text::format;

constexpr std::string_view kPreInitName = "PreInit.Txt";
// The discovery mode reads the file as lines of at most 126 characters (a
// longer line comes in pieces); the preload takes lines of at most 319.
constexpr std::size_t kPieceChars = 126;
constexpr std::size_t kPreloadLineChars = 319;

// The line of the caller comes from the compiler's builtin rather than
// std::source_location, which Clang 14 (the fuzz build's) lacks.
void Trace(std::string_view text, const int line = __builtin_LINE()) {
  std::string_view file = __FILE__;
  if (const std::size_t slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  DebuggerTrace(format("PreloadThePreInitLoadFile %s(%d): %s", file, line, text));
}

// The entry of one line, when it holds a pair.
std::optional<MacIpEntry> ParsePair(std::string line) {
  MacIpEntry entry{};
  if (ParseMACIPBuf(line.data(), &entry) != 1) return std::nullopt;
  return entry;
}

MacAddress MacOf(const MacIpEntry& entry) {
  MacAddress mac;
  std::copy(std::begin(entry.mac), std::end(entry.mac), mac.begin());
  return mac;
}

std::int32_t Now() { return static_cast<std::int32_t>(std::time(nullptr)); }

// The file's text as read line by line into a buffer of kPieceChars
// characters: each piece ends after a line feed or when the buffer is full.
std::vector<std::string> Pieces(std::string_view text) {
  std::vector<std::string> pieces;
  while (!text.empty()) {
    std::size_t length = std::min(text.size(), kPieceChars);
    if (const std::size_t feed = text.substr(0, length).find('\n'); feed != std::string_view::npos) length = feed + 1;
    pieces.emplace_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return pieces;
}

// The lines of a text separated by CR LF; a last line without one counts,
// an empty rest after the last CR LF does not.
std::vector<std::string_view> CrLfLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 2);
  }
  return lines;
}

}  // namespace

void DiscoverThreadPreInit(std::string_view name, DiscoveryPass& pass) {
  char path[kInitFilePathBufferSize] = {};
  const std::string fileName(name);
  InitFilePath(fileName.c_str(), path, pass.parameters.get(), &pass.err);
  const tolmira::fs::Result<std::string> content = tolmira::fs::read_file(tolmira::fs::PathText(path));
  if (!content) return;
  for (std::string& piece : Pieces(*content)) {
    if (const std::optional<MacIpEntry> entry = ParsePair(std::move(piece))) {
      AddMacIpToTable(MacOf(*entry), entry->ip, Now());
    }
  }
}

void PreloadThePreInitLoadFile() {
  std::optional<InitCopy> parameters = StoredParameters();
  if (!parameters) {
    Trace("InitStruct * is null");
    return;
  }
  ErrorStruct err{};
  if (ConnectSWRepository(parameters->get(), &err) != 1) {
    Trace("Failed to connect to SWRepository");
    return;
  }
  const std::string path = MakeRepositoryPath(kPreInitName, &parameters->init());

  const tolmira::fs::Result<std::string> content = tolmira::fs::read_file(tolmira::fs::PathText(path));
  if (!content) {
    Trace(format("cannot read %s: error %d", path, static_cast<int>(content.error())));
    return;
  }
  const std::string_view text(content->c_str());  // up to the first NUL
  for (const std::string_view line : CrLfLines(text)) {
    const std::optional<MacIpEntry> entry =
        line.size() <= kPreloadLineChars ? ParsePair(std::string(line)) : std::nullopt;
    if (entry) {
      PreloadMacIp(MacOf(*entry), entry->ip, Now());
      Trace(format("added MAC-IP pair '%s'", line));
    } else {
      Trace(format("invalid MAC-IP pair '%s'", line));
    }
  }
}
