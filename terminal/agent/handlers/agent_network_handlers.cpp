// Requests on the terminal's network settings, which the terminal keeps in
// its registry. A settings file holds one "Name: value" line per setting,
// as 8-bit or UTF-16LE text.

#include <array>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "terminal/agent/handlers/agent_handlers.h"

namespace reg = tolmira::registry;
namespace text = tolmira::text;

namespace {

constexpr const wchar_t* kNetworkKey = L"Software\\Tolmira\\Network";

// In the order of the reply's texts.
constexpr std::array<const wchar_t*, 6> kSettings = {
    L"DHCP Server", L"Subnet Mask", L"DNS Server 1", L"DNS Server 2", L"WINS Server 1", L"WINS Server 2",
};

std::wstring FileText(const std::string& bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    return text::from_utf16le_bytes(std::string_view(bytes).substr(2));
  }
  // UTF-16LE without a byte-order mark shows as NUL bytes between letters.
  if (bytes.size() >= 2 && bytes[1] == '\0') return text::from_utf16le_bytes(bytes);
  return text::widen(bytes);
}

}  // namespace

void HandleGetNetworkSettings(const AgentContext&, const AGENT_PACKET&, AGENT_PACKET& reply) {
  std::array<std::string, kSettings.size()> values;
  for (std::size_t i = 0; i < kSettings.size(); ++i) {
    std::wstring value;
    if (reg::read_string(reg::HKEY_LOCAL_MACHINE, kNetworkKey, kSettings[i], value) == ERROR_SUCCESS) {
      values[i] = text::narrow(value);
    }
  }
  if (!SetPayloadTexts(reply, {values[0], values[1], values[2], values[3], values[4], values[5]})) {
    reply.status = ERROR_MORE_DATA;
  }
}

void HandleSetNetworkSettings(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  const auto file = context.disk.Resolve(PayloadText(request));
  std::ifstream in;
  if (file) in.open(*file, std::ios::binary);
  if (!in) {
    reply.status = ERROR_FILE_NOT_FOUND;
    return;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::wistringstream lines(FileText(bytes.str()));
  for (std::wstring line; std::getline(lines, line);) {
    const std::size_t colon = line.find(L':');
    if (colon == std::wstring::npos) continue;
    const std::wstring name = text::trim(std::wstring_view(line).substr(0, colon));
    for (const wchar_t* setting : kSettings) {
      if (!text::iequals(name, setting)) continue;
      const LONG written = reg::write_string(reg::HKEY_LOCAL_MACHINE, kNetworkKey, setting,
                                             text::trim(std::wstring_view(line).substr(colon + 1)));
      if (written != ERROR_SUCCESS) reply.status = written;
    }
  }
}
