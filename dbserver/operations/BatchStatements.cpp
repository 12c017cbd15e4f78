#include "dbserver/operations/BatchStatements.h"

#include <algorithm>

std::wstring Repeated(std::wstring_view item, std::size_t count, std::wstring_view separator) {
  std::wstring text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += separator;
    text += item;
  }
  return text;
}

void ReadRowsOfKeys(tolmira::odbc::Connection& connection, std::wstring_view select,
                    const std::vector<tolmira::odbc::Value>& keys, std::size_t per_read,
                    const std::function<void(tolmira::odbc::Statement&)>& on_row) {
  for (std::size_t first = 0; first < keys.size(); first += per_read) {
    const std::size_t count = std::min(per_read, keys.size() - first);
    tolmira::odbc::Statement read(connection, std::wstring(select) + Repeated(L"?", count, L", ") + L")");
    read.execute(std::vector<tolmira::odbc::Value>(keys.begin() + static_cast<std::ptrdiff_t>(first),
                                                   keys.begin() + static_cast<std::ptrdiff_t>(first + count)));
    while (read.fetch()) on_row(read);
  }
}
