// Reading the text form of a hive (see hive_format.h). Anything that the
// writer would not have produced, apart from comments, blank lines and CR
// line ends, makes the file count as damaged.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/registry/hive_format.h"
#include "platform/registry/key_path.h"
#include "platform/registry/registry.h"
#include "platform/registry/value_codec.h"
#include "platform/text/text.h"

namespace tolmira::registry::detail {

namespace {

// One to max_digits hex digits in either case, else none; with at most 8 digits the number fits in
// 32 bits. For example "ff" gives 255, while "" or "fg" gives none.
std::optional<std::uint32_t> hex_number(std::string_view digits, std::size_t max_digits) {
  if (digits.empty() || digits.size() > max_digits) return std::nullopt;
  std::uint32_t number = 0;
  for (char c : digits) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    number = number * 16 + static_cast<std::uint32_t>(digit);
  }
  return number;
}

// Reads a quoted text at the start of `in` and moves past it.
std::optional<std::wstring> take_quoted(std::string_view& in) {
  if (in.empty() || in.front() != '"') return std::nullopt;
  std::wstring out;
  std::size_t pos = 1;
  std::size_t run = pos;  // start of the literal bytes not yet converted
  while (pos < in.size() && in[pos] != '"') {
    if (in[pos] != '\\') {
      ++pos;
      continue;
    }
    // Literal bytes are widened a run at a time so a multi-byte UTF-8 character is never split; a
    // backslash byte cannot occur inside one.
    out += text::widen(in.substr(run, pos - run));
    // A backslash with nothing after it is damage.
    if (pos + 1 >= in.size()) return std::nullopt;
    const char kind = in[pos + 1];
    pos += 2;
    switch (kind) {
      case '\\': out += L'\\'; break;
      case '"': out += L'"'; break;
      case 'n': out += L'\n'; break;
      case 'r': out += L'\r'; break;
      case 't': out += L'\t'; break;
      case 'x': {
        const std::size_t close = in.find('}', pos);
        // \x{HEX} takes one to eight hex digits as one character; for example \x{7} gives code 7.
        if (pos >= in.size() || in[pos] != '{' || close == std::string_view::npos) return std::nullopt;
        auto code = hex_number(in.substr(pos + 1, close - pos - 1), 8);
        if (!code) return std::nullopt;
        out += static_cast<wchar_t>(*code);
        pos = close + 1;
        break;
      }
      default: return std::nullopt;
    }
    run = pos;
  }
  // The text ended without a closing quote: damaged.
  if (pos >= in.size()) return std::nullopt;
  out += text::widen(in.substr(run, pos - run));
  // The closing quote is consumed too, leaving the caller only what follows it.
  in.remove_prefix(pos + 1);
  return out;
}

std::optional<std::vector<BYTE>> parse_hex_bytes(std::string_view in) {
  std::vector<BYTE> bytes;
  // Empty data is valid and means no bytes.
  if (in.empty()) return bytes;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = std::min(in.find(',', start), in.size());
    auto byte = hex_number(in.substr(start, comma - start), 2);
    // Each byte is exactly two digits: "01,ff" gives two bytes, while "1,ff" or a trailing comma
    // as in "01," is refused.
    if (!byte || comma - start != 2) return std::nullopt;
    bytes.push_back(static_cast<BYTE>(*byte));
    if (comma == in.size()) return bytes;
    start = comma + 1;
  }
}

std::optional<std::vector<BYTE>> parse_multi_string(std::string_view in) {
  std::vector<std::wstring> items;
  while (!in.empty()) {
    if (!items.empty()) {
      if (in.front() != ',') return std::nullopt;
      in.remove_prefix(1);
    }
    auto item = take_quoted(in);
    // An empty item is refused; empty input is a list with no items.
    if (!item || item->empty()) return std::nullopt;
    items.push_back(std::move(*item));
  }
  return multi_string_bytes(items);
}

// The type and data after "name=".
std::optional<Value> parse_data(std::string_view in) {
  const std::size_t colon = in.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view kind = in.substr(0, colon);
  std::string_view data = in.substr(colon + 1);
  Value value;
  if (kind == "sz" || kind == "expand_sz") {
    auto s = take_quoted(data);
    // The quoted text must take up all the data; anything after the closing quote is damage.
    if (!s || !data.empty()) return std::nullopt;
    value.type = kind == "sz" ? REG_SZ : REG_EXPAND_SZ;
    value.data = string_bytes(*s);
    return value;
  }
  std::optional<std::vector<BYTE>> bytes;
  if (kind == "multi_sz") {
    value.type = REG_MULTI_SZ;
    bytes = parse_multi_string(data);
  } else if (kind == "dword") {
    value.type = REG_DWORD;
    // One to eight hex digits, stored as four bytes in host order: "00000004" gives 4.
    if (auto number = hex_number(data, 8)) {
      bytes.emplace(sizeof(DWORD));
      std::memcpy(bytes->data(), &*number, sizeof(DWORD));
    }
  } else if (kind == "hex") {
    value.type = REG_BINARY;
    bytes = parse_hex_bytes(data);
  } else if (kind.size() > 5 && kind.starts_with("hex(") && kind.back() == ')') {
    auto type = hex_number(kind.substr(4, kind.size() - 5), 8);
    if (!type) return std::nullopt;
    value.type = *type;
    bytes = parse_hex_bytes(data);
  }
  // An unknown kind leaves bytes empty, and so does malformed data.
  if (!bytes) return std::nullopt;
  value.data = std::move(*bytes);
  return value;
}

bool parse_value_line(std::string_view line, Node& key) {
  std::wstring name;
  // @ names the default value, whose name is empty; a quoted name must be non-empty and within
  // kMaxValueNameChars. A name already set in the key is overwritten, so the last line wins.
  if (line.starts_with('@')) {
    line.remove_prefix(1);
  } else {
    auto quoted = take_quoted(line);
    if (!quoted || quoted->empty() || quoted->size() > kMaxValueNameChars) return false;
    name = std::move(*quoted);
  }
  if (!line.starts_with('=')) return false;
  auto value = parse_data(line.substr(1));
  if (!value) return false;
  key.set_value(name, value->type, std::move(value->data));
  return true;
}

// The key that a section line opens; null (with `ok` true) for a volatile
// section that is to be skipped.
Node* open_section(std::string_view line, Node& root, bool volatile_part, bool& ok) {
  ok = false;
  // The caller has seen the '['; a lone "[" or a line not ending in ']' is damage, as is a path
  // ending in a backslash or one that split_key_path refuses.
  if (line.size() < 2 || line.back() != ']') return nullptr;
  const std::wstring path = text::widen(line.substr(1, line.size() - 2));
  std::vector<std::wstring> names;
  if ((!path.empty() && path.back() == L'\\') || split_key_path(path, names) != ERROR_SUCCESS) {
    return nullptr;
  }
  ok = true;
  // [] names the root key; in the volatile file that section is skipped.
  if (names.empty()) return volatile_part ? nullptr : &root;
  Node* node = &root;
  for (std::size_t i = 0; i < names.size(); ++i) {
    Node* child = node->find_subkey(names[i]);
    const bool last = i + 1 == names.size();
    if (volatile_part) {
      // A volatile key whose parent is gone, or whose name a persistent key
      // has taken meanwhile, is dropped.
      if (last && child == nullptr) return &node->add_subkey(names[i], true);
      // Every key above the last must already exist; a last key that exists and is volatile is
      // reused, so its values merge.
      if (child == nullptr || (last && !child->is_volatile)) return nullptr;
    } else if (child == nullptr) {
      // The persistent file creates each missing key on the path as non-volatile.
      child = &node->add_subkey(names[i], false);
    }
    node = child;
  }
  return node;
}

}  // namespace

bool parse_hive(std::string_view text, Node& root, bool volatile_part) {
  if (text::narrow(text::widen(text)) != text) return false;  // not UTF-8
  // Only one final newline is dropped: "#end\n" ends in the #end line, while "#end\n\n" ends in an
  // empty line and is damaged.
  if (text.ends_with('\n')) text.remove_suffix(1);
  std::vector<std::string_view> lines;
  // start may equal the size so the last line is kept even when empty; empty text gives one empty
  // line, which fails the check below.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  if (lines.size() < 2 || lines.front() != kHiveHeader || lines.back() != kHiveEnd) return false;
  lines.pop_back();
  Node* key = nullptr;
  Node skipped;  // receives the values of a dropped volatile section
  bool in_section = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.empty() || line.starts_with(';')) continue;
    if (line.starts_with('[')) {
      bool ok = false;
      key = open_section(line, root, volatile_part, ok);
      if (!ok) return false;
      in_section = true;
    } else if (!in_section || !parse_value_line(line, key != nullptr ? *key : skipped)) {
      return false;
    }
  }
  return true;
}

}  // namespace tolmira::registry::detail
