#pragma once
// The database server as the console reaches it, for the benchmarks: the
// Gorvantrel component made by CoCreateInstance (the library registered in
// the system folder of $TOLMIRA_ROOT), a database opened from a connection
// record as the console fills it, and the session of the database's first
// user, who becomes its administrator with the view "All Clients" (no
// levels: every client).
//
// The database is named on the command line as
//   sqlite FILE
//   postgresql HOST:PORT/DATABASE USER PASSWORD
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "dbserver/com/IDatabaseComponent.h"

struct BenchDatabase {
  DBCONNECTINFO record;            // as the console fills it
  std::wstring connection_string;  // the same database for a bare ODBC connection
};

// The database that argv[first] and on name as above; nullopt when they do not.
std::optional<BenchDatabase> ParseBenchDatabase(int argc, char** argv, int first);

// The usage text of those arguments.
inline constexpr const char* kBenchDatabaseUsage = "sqlite FILE | postgresql HOST:PORT/DATABASE USER PASSWORD";

class ServerSession {
 public:
  // Throws std::runtime_error when the server cannot be made or refuses.
  explicit ServerSession(BenchDatabase database);
  ~ServerSession();
  ServerSession(const ServerSession&) = delete;
  ServerSession& operator=(const ServerSession&) = delete;

  IDatabaseComponent& server() { return *server_; }
  DbConnection* db() const { return db_; }

  // The clients of the current user's view, as the console lists them at
  // the view's top when the view has no levels.
  const std::list<CLIENTINFO>& ListClients();

  // Throws std::runtime_error with `what` and the server's last error text.
  [[noreturn]] void Fail(const char* what);

 private:
  std::runtime_error Failure(const char* what);

  struct Release {
    void operator()(IDatabaseComponent* server) const { server->Release(); }
  };

  BenchDatabase database_;
  std::unique_ptr<IDatabaseComponent, Release> server_;
  DbConnection* db_ = nullptr;
};
