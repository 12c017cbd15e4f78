/*
 * Splits a command line into words at runs of spaces; a word that opens with a double quote runs
 * to the next quote, or to the end when none follows, and is kept without its quotes.
 */
#include "platform/service/command_line.h"

#include <algorithm>

namespace tolmira::service {

std::vector<std::wstring> split_command_line(std::wstring_view line) {
  std::vector<std::wstring> words;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(L' ', at);
    if (at == std::wstring_view::npos) break;
    std::size_t end = 0;
    if (line[at] == L'"') {
      ++at;
      end = std::min(line.find(L'"', at), line.size());
      words.emplace_back(line.substr(at, end - at));
      // This steps past the closing quote; when there is none, end passes size() and the next
      // search returns npos.
      ++end;
    } else {
      end = std::min(line.find(L' ', at), line.size());
      words.emplace_back(line.substr(at, end - at));
    }
    at = end;
  }
  return words;
}

}  // namespace tolmira::service
