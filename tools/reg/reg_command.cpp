/*
 * Implements the reg command as a function over argument strings, with no process of its own: run
 * hands the arguments to parse, which builds a Command holding the verb, the root and subkey, and
 * the options, then sends it to add or query. add creates the key and, given /v, writes one REG_SZ
 * or REG_DWORD value. query opens the key and lists one value or all of them. Each path leaves its
 * text in output or error and returns kSucceeded, kFailed or kUsage.
 */
#include "tools/reg/reg_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace tolmira::reg {

namespace {

using registry::Key;

constexpr const char* kUsageText =
    "usage: reg add KEY [/v NAME] [/t REG_SZ|REG_DWORD] [/d DATA] [/f]\n"
    "       reg query KEY [/v NAME]\n"
    "  KEY begins with HKLM, HKCU or HKCR (or their long names);\n"
    "  add replaces an existing value only with /f\n";

struct Root {
  const char* short_name;
  const char* long_name;
  registry::Root root;
};

// KeyName keeps a pointer into this static array, so the pointer stays valid for the whole run.
constexpr Root kRoots[] = {
    {"HKLM", "HKEY_LOCAL_MACHINE", registry::HKEY_LOCAL_MACHINE},
    {"HKCU", "HKEY_CURRENT_USER", registry::HKEY_CURRENT_USER},
    {"HKCR", "HKEY_CLASSES_ROOT", registry::HKEY_CLASSES_ROOT},
};

struct KeyName {
  const Root* root = nullptr;
  std::wstring subkey;
};

struct Command {
  std::string verb;
  KeyName key;
  std::optional<std::wstring> value_name;
  std::string type = "REG_SZ";
  std::optional<std::wstring> data;
  bool force = false;
};

// Splits at the first backslash and matches the part before it, ignoring case, against both
// spellings of each root. For example "hklm\\SOFTWARE\\Tolmira" gives HKLM with subkey
// "SOFTWARE\\Tolmira". A bare "HKLM" gives an empty subkey, and an unknown root gives nullopt.
std::optional<KeyName> parse_key(const std::string& text) {
  const std::wstring wide = text::widen(text);
  const std::size_t separator = wide.find(L'\\');
  const std::wstring root_name = wide.substr(0, separator);
  for (const Root& root : kRoots) {
    if (text::iequals(root_name, text::widen(root.short_name)) ||
        text::iequals(root_name, text::widen(root.long_name))) {
      return KeyName{&root, separator == std::wstring::npos ? L"" : wide.substr(separator + 1)};
    }
  }
  return std::nullopt;
}

// Options take their value from the next argument; each may appear once.
std::optional<Command> parse(const std::vector<std::string>& args) {
  if (args.size() < 2 || (args[0] != "add" && args[0] != "query")) return std::nullopt;
  Command command;
  command.verb = args[0];
  const std::optional<KeyName> key = parse_key(args[1]);
  if (!key) return std::nullopt;
  command.key = *key;
  // Maps each upper-cased option to its value, with an empty value for /F. The map serves both for
  // duplicate detection and for the later checks on which options appeared.
  std::map<std::string, std::string> seen;
  for (std::size_t index = 2; index < args.size(); ++index) {
    // Upper-casing makes "/v" and "/V" the same option, so repeating it in either case counts as a
    // duplicate. Option values keep their case, except /T, which is upper-cased further down.
    const std::string option = text::narrow(text::to_upper(text::widen(args[index])));
    if (seen.count(option) != 0) return std::nullopt;
    if (option == "/F") {
      seen[option];
      continue;
    }
    if (option != "/V" && option != "/T" && option != "/D") return std::nullopt;
    if (index + 1 >= args.size()) return std::nullopt;
    // The next argument is taken as the value even when it looks like an option. So in "/d /f" the
    // data is "/f" and force stays false.
    seen[option] = args[++index];
  }
  const bool adding = command.verb == "add";
  // query accepts only /v, so /t, /d or /f after query fall through to the usage text.
  if (!adding && (seen.count("/T") || seen.count("/D") || seen.count("/F"))) return std::nullopt;
  if (seen.count("/V")) command.value_name = text::widen(seen["/V"]);
  if (seen.count("/D")) command.data = text::widen(seen["/D"]);
  if (seen.count("/T")) command.type = text::narrow(text::to_upper(text::widen(seen["/T"])));
  command.force = seen.count("/F") != 0;
  if (command.type != "REG_SZ" && command.type != "REG_DWORD") return std::nullopt;
  // Data or a type without a value name would go nowhere.
  if (adding && !command.value_name && (command.data || seen.count("/T"))) return std::nullopt;
  return command;
}

// Always names the root by its long name, whichever spelling the user typed. This is why messages
// read "HKEY_LOCAL_MACHINE\\...".
std::string key_text(const KeyName& key) {
  std::string text = key.root->long_name;
  if (!key.subkey.empty()) text += "\\" + text::narrow(key.subkey);
  return text;
}

std::string failure(LONG code) { return "error " + std::to_string(code); }

std::string hex_text(DWORD number) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(number));
  return text;
}

// A REG_DWORD's data: decimal, or hexadecimal after 0x, within 32 bits.
std::optional<DWORD> parse_dword(const std::wstring& data) {
  // strtoull would skip leading spaces and accept a sign, turning "-1" into a huge value. So these
  // characters are refused before the number is converted.
  if (data.empty() || data.front() == L'-' || data.front() == L'+' || data.front() == L' ') return std::nullopt;
  const std::string narrow = text::narrow(data);
  // Requires at least one character after "0x". A bare "0x" goes to base 10, stops at 'x', and is
  // refused by the end check. "0x1f" parses in base 16 as 31.
  const bool hex = narrow.size() > 2 && narrow[0] == '0' && (narrow[1] == 'x' || narrow[1] == 'X');
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(narrow.c_str(), &end, hex ? 16 : 10);
  // Refuses any leftover character ("12x"), overflow, and anything above 0xFFFFFFFF: "4294967296"
  // is 2^32, one past the largest DWORD.
  if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<DWORD>(value);
}

int add(const Command& command, std::string& output, std::string& error) {
  Key key;
  // The key is created before the data is checked, so a refused REG_DWORD still leaves the key in
  // place. With no /v, creating the key is the whole operation.
  LONG result = key.create(command.key.root->root, command.key.subkey);
  if (result != ERROR_SUCCESS) {
    error = "reg: cannot create " + key_text(command.key) + ": " + failure(result) + "\n";
    return kFailed;
  }
  if (!command.value_name) {
    output = "The operation completed successfully.\n";
    return kSucceeded;
  }
  const std::wstring& name = *command.value_name;
  // With null out-parameters the call only tests whether the value exists. Any non-success answer
  // is treated as "absent".
  if (!command.force && key.query_value(name, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    error = "reg: value " + text::narrow(name) + " exists in " + key_text(command.key) +
            " (use /f to replace it)\n";
    return kFailed;
  }
  // A missing /d writes an empty string for REG_SZ. For REG_DWORD, empty data is refused by
  // parse_dword with status kUsage.
  const std::wstring data = command.data.value_or(L"");
  if (command.type == "REG_DWORD") {
    const std::optional<DWORD> number = parse_dword(data);
    if (!number) {
      error = "reg: REG_DWORD data must be a number of 32 bits: " + text::narrow(data) + "\n";
      return kUsage;
    }
    result = key.set_dword(name, *number);
  } else {
    result = key.set_string(name, data);
  }
  if (result != ERROR_SUCCESS) {
    error = "reg: cannot set " + text::narrow(name) + " in " + key_text(command.key) + ": " + failure(result) + "\n";
    return kFailed;
  }
  output = "The operation completed successfully.\n";
  return kSucceeded;
}

// One line of a listing: the name, the type and the data.
std::optional<std::string> value_line(const Key& key, const std::wstring& name) {
  DWORD type = 0;
  std::vector<BYTE> bytes;
  if (key.query_value(name, type, bytes) != ERROR_SUCCESS) return std::nullopt;
  std::string shown_name = name.empty() ? "(Default)" : text::narrow(name);
  if (type == registry::REG_DWORD) {
    DWORD number = 0;
    if (key.query_dword(name, number) != ERROR_SUCCESS) return std::nullopt;
    return "    " + shown_name + "    REG_DWORD    " + hex_text(number) + "\n";
  }
  if (type == registry::REG_SZ || type == registry::REG_EXPAND_SZ) {
    std::wstring text;
    if (key.query_string(name, text) != ERROR_SUCCESS) return std::nullopt;
    const char* type_name = type == registry::REG_SZ ? "REG_SZ" : "REG_EXPAND_SZ";
    return "    " + shown_name + "    " + type_name + "    " + text::narrow(text) + "\n";
  }
  return "    " + shown_name + "    " + "type " + std::to_string(type) +
         "    (" + std::to_string(bytes.size()) + " bytes)\n";
}

int query(const Command& command, std::string& output, std::string& error) {
  Key key;
  LONG result = key.open(command.key.root->root, command.key.subkey);
  if (result != ERROR_SUCCESS) {
    error = "reg: cannot open " + key_text(command.key) + ": " + failure(result) + "\n";
    return kFailed;
  }
  std::string listing = key_text(command.key) + "\n";
  if (command.value_name) {
    const std::optional<std::string> line = value_line(key, *command.value_name);
    if (!line) {
      error = "reg: no value " + text::narrow(*command.value_name) + " in " + key_text(command.key) + "\n";
      return kFailed;
    }
    listing += *line;
  } else {
    std::wstring name;
    // Enumeration stops at the first index that does not answer success. Values whose line cannot
    // be read are skipped silently, and only values are listed, never subkeys.
    for (DWORD index = 0; key.enum_value(index, name) == ERROR_SUCCESS; ++index) {
      listing += value_line(key, name).value_or("");
    }
  }
  output = listing;
  return kSucceeded;
}

}  // namespace

int run(const std::vector<std::string>& args, std::string& output, std::string& error) {
  const std::optional<Command> command = parse(args);
  if (!command) {
    error = kUsageText;
    return kUsage;
  }
  return command->verb == "add" ? add(*command, output, error) : query(*command, output, error);
}

}  // namespace tolmira::reg
