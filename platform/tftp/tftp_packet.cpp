/*
 * Turns TFTP packets into records and back, with byte vectors on the wire side. Every decoder
 * first checks the two-byte big-endian opcode through PacketOpcode, then its fixed fields.
 * Requests and OACKs are split at their NUL bytes by Texts, and the texts after the fixed ones are
 * paired by Pairs. The encoders write the same layouts with Put16 and PutText.
 */
#include "platform/tftp/tftp_packet.h"

#include <algorithm>
#include <cctype>

namespace tolmira::tftp {

namespace {

std::uint16_t Read16(std::span<const std::uint8_t> data, std::size_t at) {
  // The value is big-endian, so bytes 0x00 0x04 give 4. Callers check first that at + 1 lies
  // inside the span.
  return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
}

void Put16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void PutText(Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
  // Each text ends in exactly one NUL, the terminator that Texts looks for.
  out.push_back(0);
}

std::string Lower(std::string text) {
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The NUL-terminated texts of a packet after its opcode; nothing when the
// last one has no terminator.
std::optional<std::vector<std::string>> Texts(std::span<const std::uint8_t> packet) {
  std::vector<std::string> texts;
  // Reading starts past the opcode, so a packet of just two bytes gives an empty list.
  std::size_t at = 2;
  while (at < packet.size()) {
    const auto end = std::find(packet.begin() + static_cast<std::ptrdiff_t>(at), packet.end(), 0);
    if (end == packet.end()) return std::nullopt;
    texts.emplace_back(packet.begin() + static_cast<std::ptrdiff_t>(at), end);
    // Reading resumes after the NUL, so two NULs in a row give an empty text.
    at = static_cast<std::size_t>(end - packet.begin()) + 1;
  }
  return texts;
}

std::optional<Options> Pairs(const std::vector<std::string>& texts, std::size_t first) {
  // Names and values alternate, so an odd count means a name without its value. For example, rrq
  // with file, mode and "blksize" gives 3 texts, one past the first two, and is refused.
  if ((texts.size() - first) % 2 != 0) return std::nullopt;
  Options options;
  for (std::size_t i = first; i < texts.size(); i += 2) {
    // An empty name is refused; an empty value is kept.
    if (texts[i].empty()) return std::nullopt;
    options.emplace_back(texts[i], texts[i + 1]);
  }
  return options;
}

}  // namespace

std::optional<Opcode> PacketOpcode(std::span<const std::uint8_t> packet) {
  if (packet.size() < 2) return std::nullopt;
  const std::uint16_t code = Read16(packet, 0);
  // Only codes 1 to 6 reach the cast, so it never yields an unnamed Opcode.
  if (code < 1 || code > 6) return std::nullopt;
  return static_cast<Opcode>(code);
}

std::optional<Request> DecodeRequest(std::span<const std::uint8_t> packet) {
  const auto opcode = PacketOpcode(packet);
  if (opcode != Opcode::rrq && opcode != Opcode::wrq) return std::nullopt;
  const auto texts = Texts(packet);
  // The first two texts are the file name and the mode; the texts after them are option pairs.
  if (!texts || texts->size() < 2 || (*texts)[0].empty() || (*texts)[1].empty()) return std::nullopt;
  auto options = Pairs(*texts, 2);
  if (!options) return std::nullopt;
  // The mode is lowered here so that callers compare it with "octet" and "netascii" in a single
  // spelling.
  return Request{*opcode, (*texts)[0], Lower((*texts)[1]), std::move(*options)};
}

std::optional<Ack> DecodeAck(std::span<const std::uint8_t> packet) {
  // The opcode and the block number take four bytes, so shorter acknowledgements are refused.
  if (PacketOpcode(packet) != Opcode::ack || packet.size() < 4) return std::nullopt;
  return Ack{Read16(packet, 2)};
}

std::optional<Error> DecodeError(std::span<const std::uint8_t> packet) {
  if (PacketOpcode(packet) != Opcode::error || packet.size() < 4) return std::nullopt;
  const auto text = packet.subspan(4);
  const auto end = std::find(text.begin(), text.end(), 0);
  // The message runs to the first NUL, or to the end of the packet when there is none.
  return Error{Read16(packet, 2), std::string(text.begin(), end)};
}

std::optional<Data> DecodeData(std::span<const std::uint8_t> packet) {
  if (PacketOpcode(packet) != Opcode::data || packet.size() < 4) return std::nullopt;
  // The payload may be empty, as in the last block of a file whose size is a whole number of
  // blocks.
  return Data{Read16(packet, 2), Bytes(packet.begin() + 4, packet.end())};
}

std::optional<Options> DecodeOack(std::span<const std::uint8_t> packet) {
  if (PacketOpcode(packet) != Opcode::oack) return std::nullopt;
  const auto texts = Texts(packet);
  if (!texts) return std::nullopt;
  return Pairs(*texts, 0);
}

Bytes EncodeRequest(const Request& request) {
  Bytes out;
  Put16(out, static_cast<std::uint16_t>(request.opcode));
  PutText(out, request.filename);
  PutText(out, request.mode);
  for (const auto& [name, value] : request.options) {
    PutText(out, name);
    PutText(out, value);
  }
  return out;
}

Bytes EncodeData(std::uint16_t block, std::span<const std::uint8_t> payload) {
  Bytes out;
  // Four bytes of opcode and block number come before the payload.
  out.reserve(4 + payload.size());
  Put16(out, static_cast<std::uint16_t>(Opcode::data));
  Put16(out, block);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes EncodeAck(std::uint16_t block) {
  Bytes out;
  Put16(out, static_cast<std::uint16_t>(Opcode::ack));
  Put16(out, block);
  return out;
}

Bytes EncodeError(std::uint16_t code, std::string_view message) {
  Bytes out;
  Put16(out, static_cast<std::uint16_t>(Opcode::error));
  Put16(out, code);
  PutText(out, message);
  return out;
}

Bytes EncodeOack(const Options& options) {
  Bytes out;
  Put16(out, static_cast<std::uint16_t>(Opcode::oack));
  // Pairs are written in the order given; NegotiateOptions keeps them in the order the request
  // asked.
  for (const auto& [name, value] : options) {
    PutText(out, name);
    PutText(out, value);
  }
  return out;
}

}  // namespace tolmira::tftp
