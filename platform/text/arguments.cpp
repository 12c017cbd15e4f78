/*
 * Splits a command line into words in one pass: blanks between words are skipped, then a word is
 * built until an unquoted blank or the end, with backslash runs, quotes and other characters each
 * handled in turn.
 */
#include "platform/text/arguments.h"

namespace tolmira::text {

namespace {

bool is_blank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::vector<std::wstring> split_arguments(std::wstring_view arguments) {
  std::vector<std::wstring> words;
  std::size_t at = 0;
  const auto at_quote = [&] { return at < arguments.size() && arguments[at] == L'"'; };
  for (;;) {
    while (at < arguments.size() && is_blank(arguments[at])) ++at;
    // No word remains, so an empty or all-blank line gives none.
    if (at == arguments.size()) return words;
    std::wstring word;
    bool grouped = false;
    while (at < arguments.size() && (grouped || !is_blank(arguments[at]))) {
      if (arguments[at] == L'\\') {
        std::size_t backslashes = 0;
        for (; at < arguments.size() && arguments[at] == L'\\'; ++at) ++backslashes;
        if (!at_quote()) {
          word.append(backslashes, L'\\');
          continue;
        }
        // Before a quote they escape each other; an odd one escapes the
        // quote, else the quote groups (in the next round).
        word.append(backslashes / 2, L'\\');
        if (backslashes % 2 == 1) {
          word += L'"';
          ++at;
        }
      } else if (arguments[at] == L'"') {
        ++at;
        if (grouped && at_quote()) {
          word += L'"';
          ++at;
        } else {
          // A group left open simply ends with the line.
          grouped = !grouped;
        }
      } else {
        word += arguments[at++];
      }
    }
    // Pushed even when empty, which is how a bare "" becomes an empty word.
    words.push_back(std::move(word));
  }
}

}  // namespace tolmira::text
