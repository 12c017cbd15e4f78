// The column lists that the records bind (common/tables) agree with the
// schema scripts: each listed column is in the table's CREATE TABLE of every
// engine, in the script's order, of the listed kind, and a text is at least
// as wide in the schema as the records keep it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "common/tables/clients_columns.h"
#include "common/tables/clswpkgs_columns.h"
#include "common/tables/defimage_columns.h"
#include "common/tables/defswpkg_columns.h"
#include "common/tables/errcode_columns.h"
#include "common/tables/log_columns.h"
#include "common/tables/paramtr_columns.h"
#include "common/tables/pending_columns.h"
#include "common/tables/rtpend_columns.h"
#include "common/tables/subnet_columns.h"
#include "common/tables/swreps_columns.h"
#include "platform/text/text.h"

namespace tolmira::db::tests {
namespace {

using tables::Column;
using tables::ColumnKind;

// One column of a CREATE TABLE: its name and its type as written.
struct DdlColumn {
  std::string name;
  std::string type;
};

std::string read_script(const char* name) {
  const char* source = std::getenv("TOLMIRA_SOURCE_DIR");
  if (source == nullptr) throw std::runtime_error("TOLMIRA_SOURCE_DIR is not set (CTest sets it for every test)");
  std::ifstream file(std::filesystem::path(source) / "db" / name);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The columns of `table` in the script, in order; a line that starts with
// a constraint (PRIMARY KEY, UNIQUE ...) is no column.
std::vector<DdlColumn> ddl_columns(const std::string& script, std::string_view table) {
  const std::regex create("CREATE TABLE " + std::string(table) + " \\(([^;]*)\\);");
  std::smatch body;
  if (!std::regex_search(script, body, create)) return {};
  const std::regex column(R"(^\s*("?[A-Z0-9_]+"?)\s+([A-Z]+(\(\d+\))?))");
  std::vector<DdlColumn> columns;
  std::istringstream lines(body[1].str());
  for (std::string line; std::getline(lines, line);) {
    std::smatch parts;
    if (!std::regex_search(line, parts, column)) continue;
    std::string name = parts[1].str();
    if (name == "PRIMARY" || name == "UNIQUE" || name == "FOREIGN" || name == "CHECK") continue;
    if (name.front() == '"') name = name.substr(1, name.size() - 2);
    columns.push_back({name, parts[2].str()});
  }
  return columns;
}

// The most characters a text column of this type holds; nullopt for no
// text type.
std::optional<std::size_t> text_width(const std::string& type) {
  if (type == "CITEXT" || type == "TEXT") return std::size_t(-1);
  std::smatch width;
  if (std::regex_match(type, width, std::regex(R"(VARCHAR\((\d+)\))"))) return std::stoul(width[1].str());
  return std::nullopt;
}

void expect_agrees(const char* script_name, std::wstring_view table_name, std::span<const Column> listed) {
  const std::string table = text::narrow(table_name);
  SCOPED_TRACE(std::string(script_name) + " " + table);
  const std::vector<DdlColumn> ddl = ddl_columns(read_script(script_name), table);
  ASSERT_EQ(ddl.size(), listed.size()) << "the list and the schema name different numbers of columns";
  for (std::size_t i = 0; i < ddl.size(); ++i) {
    const Column& column = listed[i];
    EXPECT_EQ(ddl[i].name, text::narrow(column.name)) << "column " << i + 1;
    const std::optional<std::size_t> width = text_width(ddl[i].type);
    switch (column.kind) {
      case ColumnKind::text:
        ASSERT_TRUE(width.has_value()) << ddl[i].name << " is " << ddl[i].type << ", not a text";
        EXPECT_LE(column.width, *width) << ddl[i].name << ": the records keep more than the schema holds";
        EXPECT_GT(column.width, 0u) << ddl[i].name << " has no width in the list";
        break;
      case ColumnKind::number:
      case ColumnKind::flag:
        EXPECT_EQ(ddl[i].type, "INTEGER") << ddl[i].name;
        break;
      case ColumnKind::date:
        EXPECT_EQ(ddl[i].type, "TIMESTAMP") << ddl[i].name;
        break;
    }
  }
}

// One table's column list.
struct ListedTable {
  std::wstring_view name;
  std::span<const Column> columns;
};

const ListedTable kListedTables[] = {
    {tables::paramtr::kTable, tables::paramtr::kColumns},
    {tables::clients::kTable, tables::clients::kColumns},
    {tables::swreps::kTable, tables::swreps::kColumns},
    {tables::subnet::kTable, tables::subnet::kColumns},
    {tables::rtpend::kTable, tables::rtpend::kColumns},
    {tables::defimage::kTable, tables::defimage::kColumns},
    {tables::defswpkg::kTable, tables::defswpkg::kColumns},
    {tables::clswpkgs::kTable, tables::clswpkgs::kColumns},
    {tables::pending::kTable, tables::pending::kColumns},
    {tables::logs::kTable, tables::logs::kColumns},
    {tables::errcode::kTable, tables::errcode::kColumns},
};

TEST(TableColumns, ListsAgreeWithTheSqliteSchema) {
  for (const ListedTable& table : kListedTables) expect_agrees("sqlite.sql", table.name, table.columns);
}

TEST(TableColumns, ListsAgreeWithThePostgresqlSchema) {
  for (const ListedTable& table : kListedTables) expect_agrees("postgresql.sql", table.name, table.columns);
}

}  // namespace
}  // namespace tolmira::db::tests
