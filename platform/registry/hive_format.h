#pragma once
// The text form of a hive file. One key per section, written parent first,
// sections apart by a blank line:
//
//   #tolmira-registry 1
//
//   [SOFTWARE\Tolmira]
//   @=sz:"C:\\Tolmira"
//   "ReportLevel"=dword:00000004
//   "Flags"=hex:01,ff
//   "Servers"=multi_sz:"alpha","beta"
//   "Odd"=hex(5):00,00,00,01
//   #end
//
// `@` is the default value; other names are quoted. In quoted text \\ \"
// \n \r \t stand for themselves and \x{HEX} for any other character that is
// not plain (controls, surrogates). sz, expand_sz and multi_sz are written
// only for well-formed string data and dword only for four bytes; any other
// data is written as hex(TYPE) so that every value reads back exactly. The
// section [] holds values of the hive's root key. The #end line marks a
// complete file, so a file cut short is recognised as damaged. Lines
// starting with ';' are comments.
//
// Volatile keys are written to a file of their own, in the same form, each
// section naming the full path of a volatile key.
#include <string>
#include <string_view>

#include "platform/registry/hive_tree.h"

namespace tolmira::registry::detail {

inline constexpr std::string_view kHiveHeader = "#tolmira-registry 1";
inline constexpr std::string_view kHiveEnd = "#end";

// The persistent keys of `root` (volatile_part false) or its volatile keys.
std::string serialize_hive(const Node& root, bool volatile_part);

// Adds the keys and values of one file to `root`. The persistent file
// creates the keys it names; the volatile file adds volatile keys below keys
// that exist and drops those whose parent is gone. False when the text is
// damaged (then `root` is to be discarded).
bool parse_hive(std::string_view text, Node& root, bool volatile_part);

}  // namespace tolmira::registry::detail
