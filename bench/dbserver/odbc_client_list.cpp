// tolmira-bench-odbc-client-list: the peer of the client list, a plain ODBC
// program with none of the project's code: it connects with the connection
// string given, runs SELECT * FROM CLIENTS ORDER BY CLNAME and holds every
// row as a client would, each cell as a text (NULL apart) in the driver's
// own encoding: UTF-8 from SQLite's driver, which has only the 8-bit entry
// points, UTF-16 from PostgreSQL's Unicode driver. The first listing of the
// process, then RUNS warm ones, each from the statement's execution to the
// last row held (the connection is made before). Prints the milliseconds:
//
//   first T
//   warm T1 T2 ...
//
//   tolmira-bench-odbc-client-list RUNS sqlite|postgresql CONNECTION_STRING
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
  if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return;
  SQLCHAR state[6] = {};
  SQLCHAR message[512] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLGetDiagRecA(type, handle, 1, state, &native, message, sizeof message, &length);
  throw std::runtime_error(std::string(what) + ": [" + reinterpret_cast<char*>(state) + "] " +
                           reinterpret_cast<char*>(message));
}

// Rows of cells in the driver's text encoding: char for SQL_C_CHAR,
// char16_t for SQL_C_WCHAR.
template <typename Char>
using Rows = std::vector<std::vector<std::optional<std::basic_string<Char>>>>;

template <typename Char>
Rows<Char> List(SQLHDBC connection) {
  constexpr SQLSMALLINT kTextType = sizeof(Char) == 1 ? SQL_C_CHAR : SQL_C_WCHAR;
  SQLHSTMT statement = SQL_NULL_HSTMT;
  Check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement), SQL_HANDLE_DBC, connection, "SQLAllocHandle");
  Check(SQLExecDirectA(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT * FROM CLIENTS ORDER BY CLNAME")),
                       SQL_NTS),
        SQL_HANDLE_STMT, statement, "SQLExecDirect");
  SQLSMALLINT columns = 0;
  Check(SQLNumResultCols(statement, &columns), SQL_HANDLE_STMT, statement, "SQLNumResultCols");
  Rows<Char> rows;
  std::vector<Char> buffer(256);
  SQLRETURN fetched;
  while ((fetched = SQLFetch(statement)) != SQL_NO_DATA) {
    Check(fetched, SQL_HANDLE_STMT, statement, "SQLFetch");
    auto& row = rows.emplace_back();
    row.reserve(static_cast<std::size_t>(columns));
    for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column) {
      std::basic_string<Char> cell;
      SQLLEN indicator = 0;
      SQLRETURN got;
      // A text longer than the buffer comes in pieces.
      while ((got = SQLGetData(statement, column, kTextType, buffer.data(),
                               static_cast<SQLLEN>(buffer.size() * sizeof(Char)), &indicator)) != SQL_NO_DATA) {
        Check(got, SQL_HANDLE_STMT, statement, "SQLGetData");
        if (indicator == SQL_NULL_DATA) break;
        const std::size_t piece = indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) >=
                                                                    buffer.size() * sizeof(Char)
                                      ? buffer.size() - 1
                                      : static_cast<std::size_t>(indicator) / sizeof(Char);
        cell.append(buffer.data(), piece);
        if (got == SQL_SUCCESS) break;
      }
      if (indicator == SQL_NULL_DATA) {
        row.emplace_back();
      } else {
        row.emplace_back(std::move(cell));
      }
    }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return rows;
}

template <typename Char>
double Milliseconds(SQLHDBC connection, std::size_t& listed) {
  const auto start = std::chrono::steady_clock::now();
  listed = List<Char>(connection).size();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc == 4 ? std::atoi(argv[1]) : 0;
  const std::string engine = argc == 4 ? argv[2] : "";
  if (runs < 1 || (engine != "sqlite" && engine != "postgresql")) {
    std::fprintf(stderr, "usage: %s RUNS sqlite|postgresql CONNECTION_STRING\n", argv[0]);
    return 2;
  }
  SQLHENV environment = SQL_NULL_HENV;
  SQLHDBC connection = SQL_NULL_HDBC;
  try {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    Check(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection), SQL_HANDLE_ENV, environment, "SQLAllocHandle");
    Check(SQLDriverConnectA(connection, nullptr, reinterpret_cast<SQLCHAR*>(argv[3]), SQL_NTS, nullptr, 0, nullptr,
                            SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, connection, "SQLDriverConnect");
    const auto time = [&](std::size_t& listed) {
      return engine == "sqlite" ? Milliseconds<char>(connection, listed) : Milliseconds<char16_t>(connection, listed);
    };
    std::size_t listed = 0;
    const double first = time(listed);
    if (listed == 0) throw std::runtime_error("the first listing is empty");
    std::printf("first %.2f\nwarm", first);
    for (int run = 0; run < runs; ++run) std::printf(" %.2f", time(listed));
    std::printf("\n");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  SQLDisconnect(connection);
  SQLFreeHandle(SQL_HANDLE_DBC, connection);
  SQLFreeHandle(SQL_HANDLE_ENV, environment);
  return 0;
}
