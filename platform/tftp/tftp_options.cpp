#include "platform/tftp/tftp_options.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "platform/text/text.h"

namespace tolmira::tftp {

namespace {

// A decimal value without sign or other characters.
std::optional<std::uint64_t> Number(const std::string& text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool Named(const std::string& name, std::wstring_view option) {
  return tolmira::text::iequals(tolmira::text::widen(name), option);
}

}  // namespace

TransferSettings NegotiateOptions(const Options& requested, std::uint64_t fileSize) {
  TransferSettings settings;
  for (const auto& [name, text] : requested) {
    const auto value = Number(text);
    if (!value) continue;
    if (Named(name, L"blksize") && *value >= kMinBlockSize) {
      settings.blockSize = static_cast<std::size_t>(std::min<std::uint64_t>(*value, kMaxBlockSize));
      settings.accepted.emplace_back(name, std::to_string(settings.blockSize));
    } else if (Named(name, L"tsize")) {
      settings.accepted.emplace_back(name, std::to_string(fileSize));
    } else if (Named(name, L"timeout") && *value >= 1 && *value <= static_cast<std::uint64_t>(kMaxTimeout.count())) {
      settings.timeout = std::chrono::seconds(*value);
      settings.accepted.emplace_back(name, text);
    } else if (Named(name, L"windowsize") && *value >= 1 && *value <= 65535) {
      settings.windowSize = static_cast<std::size_t>(std::min<std::uint64_t>(*value, kMaxWindowSize));
      settings.accepted.emplace_back(name, std::to_string(settings.windowSize));
    }
  }
  return settings;
}

}  // namespace tolmira::tftp
