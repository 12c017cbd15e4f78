#include "dbserver/operations/BatchStatements.h"

#include <algorithm>

#include "platform/odbc/statement/kept_statements.h"

void ReadRowsOfKeys(tolmira::odbc::Connection& connection, std::wstring_view select,
                    const std::vector<tolmira::odbc::Value>& keys, std::size_t per_read,
                    const std::function<void(tolmira::odbc::Statement&)>& on_row) {
  for (std::size_t first = 0; first < keys.size(); first += per_read) {
    const std::size_t count = std::min(per_read, keys.size() - first);
    // Kept prepared: the next batch's read of as many keys is not parsed
    // again, nor its statement freed in a round trip of its own.
    tolmira::odbc::KeptStatement read =
        connection.keep(std::wstring(select) + L" " + connection.dialect().text_keys_condition(count));
    try {
      read->execute(connection.dialect().text_keys_values(
          std::vector<tolmira::odbc::Value>(keys.begin() + static_cast<std::ptrdiff_t>(first),
                                            keys.begin() + static_cast<std::ptrdiff_t>(first + count))));
      while (read->fetch()) on_row(*read);
    } catch (...) {
      read.discard();
      throw;
    }
  }
}
