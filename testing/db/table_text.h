#pragma once
// Helpers of the tests that compare whole tables and read fixture files.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/statement/statement.h"

// The rows of a query, each as its columns' texts joined by '|', with NULL
// written as "<NULL>".
inline std::vector<std::wstring> RowsOf(tolmira::odbc::Connection& connection, std::wstring_view sql) {
  tolmira::odbc::Statement query(connection, sql);
  query.execute();
  std::vector<std::wstring> rows;
  while (query.fetch()) {
    std::wstring row;
    for (std::size_t column = 1; column <= query.column_count(); ++column) {
      if (column > 1) row += L'|';
      row += query.get_text(column).value_or(L"<NULL>");
    }
    rows.push_back(row);
  }
  return rows;
}

// A file of services/dbif/tests/data.
inline std::filesystem::path TestDataFile(std::string_view name) {
  const char* source = std::getenv("TOLMIRA_SOURCE_DIR");
  if (source == nullptr) throw std::runtime_error("TOLMIRA_SOURCE_DIR is not set");
  return std::filesystem::path(source) / "services/dbif/tests/data" / name;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}
