// Writing the text form of a hive (see hive_format.h).
#include <cstdint>
#include <cstring>

#include "platform/registry/hive_format.h"
#include "platform/registry/key_path.h"
#include "platform/registry/registry.h"
#include "platform/registry/value_codec.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace tolmira::registry::detail {

namespace {

// Backslash, quote, newline, carriage return and tab get their short escapes; any other character
// comes out as its code in upper-case hex, so 0x7 becomes \x{7} and 0x85 becomes \x{85}.
void append_escaped(std::string& out, wchar_t c) {
  switch (c) {
    case L'\\': out += "\\\\"; return;
    case L'"': out += "\\\""; return;
    case L'\n': out += "\\n"; return;
    case L'\r': out += "\\r"; return;
    case L'\t': out += "\\t"; return;
    default: out += text::format("\\x{%X}", static_cast<std::uint32_t>(c));
  }
}

// Plain characters are gathered into runs and narrowed one run at a time; backslash and quote are
// plain but still escaped because they end or escape the quoted text. For example, a"b is written
// as "a\"b".
void append_quoted(std::string& out, std::wstring_view s) {
  out += '"';
  std::size_t run = 0;  // start of the plain characters not yet appended
  for (std::size_t i = 0; i < s.size(); ++i) {
    const wchar_t c = s[i];
    if (is_plain_char(c) && c != L'\\' && c != L'"') continue;
    out += text::narrow(s.substr(run, i - run));
    append_escaped(out, c);
    run = i + 1;
  }
  out += text::narrow(s.substr(run));
  out += '"';
}

// Each byte becomes two lower-case hex digits, with commas between bytes: {0x0A, 0xFF} gives
// 0a,ff, and empty data gives nothing after the prefix.
void append_hex(std::string& out, const std::vector<BYTE>& data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i > 0) out += ',';
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 0xF];
  }
}

// A typed form is used only when the data fits it; otherwise the value falls through to hex(type).
// For example, a REG_DWORD of three bytes is written as hex(4):.., and so is a string that
// canonical_string refuses.
void append_data(std::string& out, const Value& value) {
  if (value.type == REG_SZ || value.type == REG_EXPAND_SZ) {
    if (auto s = canonical_string(value.data)) {
      out += value.type == REG_SZ ? "sz:" : "expand_sz:";
      append_quoted(out, *s);
      return;
    }
  } else if (value.type == REG_MULTI_SZ) {
    if (auto items = canonical_multi_string(value.data)) {
      out += "multi_sz:";
      for (std::size_t i = 0; i < items->size(); ++i) {
        if (i > 0) out += ',';
        append_quoted(out, (*items)[i]);
      }
      return;
    }
  } else if (value.type == REG_DWORD && value.data.size() == sizeof(DWORD)) {
    DWORD number = 0;
    std::memcpy(&number, value.data.data(), sizeof number);
    // Always eight lower-case digits, so 1 gives dword:00000001.
    out += text::format("dword:%08x", number);
    return;
  } else if (value.type == REG_BINARY) {
    out += "hex:";
    append_hex(out, value.data);
    return;
  }
  out += text::format("hex(%x):", value.type);
  append_hex(out, value.data);
}

void append_section(std::string& out, const std::wstring& path, const Node& node) {
  out += "\n[";
  out += text::narrow(path);
  out += "]\n";
  for (const auto& value : node.values) {
    // The default value has the empty name and is written as @.
    if (value.name.empty()) {
      out += '@';
    } else {
      append_quoted(out, value.name);
    }
    out += '=';
    append_data(out, value);
    out += '\n';
  }
}

// Walks depth first in subkey order, writing a key's section before those of its children. The
// persistent pass skips a volatile key together with everything below it. The volatile pass walks
// every key but writes sections only for volatile ones, so a persistent ancestor appears only
// inside the header path of its volatile descendants.
void append_keys(std::string& out, const std::wstring& path, const Node& node, bool volatile_part) {
  for (const auto& child : node.subkeys) {
    if (!volatile_part && child.is_volatile) continue;
    // Keys directly below the root get their bare name; deeper keys are joined with backslashes,
    // as in SOFTWARE\Classes.
    const std::wstring child_path = path.empty() ? child.name : path + L'\\' + child.name;
    if (child.is_volatile == volatile_part) append_section(out, child_path, child);
    append_keys(out, child_path, child, volatile_part);
  }
}

}  // namespace

std::string serialize_hive(const Node& root, bool volatile_part) {
  std::string out(kHiveHeader);
  out += '\n';
  // Values on the hive's root go only into the persistent part, as a section with the empty path
  // "[]".
  if (!volatile_part && !root.values.empty()) append_section(out, L"", root);
  append_keys(out, L"", root, volatile_part);
  out += kHiveEnd;
  out += '\n';
  return out;
}

}  // namespace tolmira::registry::detail
