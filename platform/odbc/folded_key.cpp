/*
 * Folds a key for comparison as the database would: every letter is lowered for
 * KeyFolding::every_letter, otherwise only ASCII letters are lowered; the connection overload asks
 * the connection which folding applies.
 */
#include "platform/odbc/folded_key.h"

#include "platform/text/ascii_case.h"
#include "platform/text/text.h"

namespace tolmira::odbc {

std::wstring folded_key(KeyFolding folding, std::wstring_view text) {
  return folding == KeyFolding::every_letter ? text::to_lower(text) : text::ascii_lower(text);
}

std::wstring folded_key(Connection& connection, std::wstring_view text) {
  return folded_key(connection.key_folding(), text);
}

}  // namespace tolmira::odbc
