#pragma once
// The computer name as the terminal reports it, made into the name the
// management shows.
#include <string>
#include <string_view>

// When the terminal has a domain: the name cut just before the separator
// that precedes the domain's first occurrence in it (a name that begins with
// the domain keeps it), then upper-cased. Without a domain, unchanged.
std::string ShownTerminalName(std::string_view name, std::string_view domain);
