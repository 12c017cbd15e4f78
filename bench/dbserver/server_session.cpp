/*
 * Connects the benchmarks to the database server as the console does. ParseBenchDatabase turns
 * command-line words into a connection record and a matching ODBC connection string. ServerSession
 * creates the in-process component, opens that record's database and starts a user session on it.
 * The session holds the component and the open database until it is destroyed, and ListClients and
 * Fail work on them. Every failure becomes a std::runtime_error carrying the server's last error
 * text.
 */
#include "bench/dbserver/server_session.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/com/activation/activation.h"
#include "platform/odbc/connect/connection_string.h"
#include "platform/odbc/connect/drivers.h"
#include "platform/odbc/connect/server_address.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;
using tolmira::text::copy_bounded;
using tolmira::text::widen;

namespace {

constexpr wchar_t kBenchUser[] = L"bench";

}  // namespace

std::optional<BenchDatabase> ParseBenchDatabase(int argc, char** argv, int first) {
  // Starting at min(first, argc) leaves the list empty when argv ends before `first`, so a short
  // command line yields nullopt instead of reading past argv.
  const std::vector<std::string> arguments(argv + std::min(first, argc), argv + argc);
  BenchDatabase database;
  const std::string engine = arguments.empty() ? "" : arguments[0];
  if (engine == "sqlite" && arguments.size() == 2) {
    const std::wstring file = widen(arguments[1]);
    database.record.nDatabaseType = DBCONNECT_SQLITE;
    copy_bounded(database.record.szServer, std::wstring_view(file));
    database.connection_string =
        odbc::compose_connection_string({{L"Driver", odbc::driver_for(odbc::Engine::sqlite)}, {L"Database", file}});
    return database;
  }
  if (engine == "postgresql" && arguments.size() == 4) {
    const std::wstring server = widen(arguments[1]), user = widen(arguments[2]), password = widen(arguments[3]);
    const odbc::ServerTextParse parsed = odbc::parse_server_text(server);
    // A server text that parse_server_text rejects makes the whole command line invalid.
    if (parsed.error != odbc::ServerTextError::none) return std::nullopt;
    database.record.nDatabaseType = DBCONNECT_POSTGRESQL;
    copy_bounded(database.record.szServer, std::wstring_view(server));
    copy_bounded(database.record.szUser, std::wstring_view(user));
    copy_bounded(database.record.szPassword, std::wstring_view(password));
    database.connection_string =
        odbc::compose_connection_string(odbc::postgresql_attributes(parsed.address, user, password));
    return database;
  }
  return std::nullopt;
}

ServerSession::ServerSession(BenchDatabase database) : database_(std::move(database)) {
  void* object = nullptr;
  if (CoCreateInstance(CLSID_Component, nullptr, CLSCTX_INPROC_SERVER, IID_IDatabaseComponent, &object) != S_OK) {
    throw std::runtime_error("the database server is not registered in $TOLMIRA_ROOT");
  }
  server_.reset(static_cast<IDatabaseComponent*>(object));
  db_ = server_->OpenDatabase(&database_.record);
  // With no database open there is nothing to close, and the throw still releases the component
  // through server_'s member destructor.
  if (db_ == nullptr) Fail("OpenDatabase");
  const std::wstring user = kBenchUser;
  if (!server_->InitUserSession(db_, &database_.record, &user)) {
    // The error text is read before CloseDatabase, and the database is closed here because the
    // destructor does not run when the constructor throws.
    const std::runtime_error failure = Failure("InitUserSession");
    server_->CloseDatabase(db_);
    throw failure;
  }
}

ServerSession::~ServerSession() { server_->CloseDatabase(db_); }

const std::list<CLIENTINFO>& ServerSession::ListClients() {
  const GROUPPATH noLevel;
  std::list<CLIENTINFO>* clients = nullptr;
  // A false return and a null list both count as failure; otherwise the list the server filled is
  // returned by reference.
  if (!server_->GetClientList(db_, nullptr, &noLevel, &clients) || clients == nullptr) Fail("GetClientList");
  return *clients;
}

std::runtime_error ServerSession::Failure(const char* what) {
  return std::runtime_error(std::string(what) + ": " + tolmira::text::narrow(*server_->GetLastErrorText()));
}

void ServerSession::Fail(const char* what) { throw Failure(what); }
