// tolmira-bench-writers: the writers that go over many clients or rows,
// with ROWS rows each: the database server's through its COM interface as
// the console calls them, the services' through Vosk's exports as the
// services call them. The rows a writer needs are made first and what is
// left of them removed after it (neither timed). Prints the milliseconds of the
// run:
//
//   ours T
//
//   tolmira-bench-writers WRITER ROWS sqlite FILE
//   tolmira-bench-writers WRITER ROWS postgresql HOST:PORT/DATABASE USER PASSWORD
//
// WRITER is one of:
//   delete-clients  ROWS clients selected and deleted in the result pane
//                   after Yes to All (DeleteClientBatch, a batch of 250 at a
//                   time, as the console deletes them), clients the table's
//                   statistics know
//   move-clients    ROWS clients dropped on another group (ModifyClientInfoList,
//                   a batch of 250 at a time, as the console moves them)
//   purge-log       DeleteLogEntries over ROWS audit rows
//   archive-log     ArchiveLog of ROWS audit rows into a file
//   import          DB_ImportFiles of a package file of ROWS packages (the
//                   importer's one call)
//   discovery       the new clients of a discovery pass: ROWS clients the
//                   database does not know, written as the client
//                   communications' broadcast pass writes them (one
//                   DB_SetClientInfoList)
//   reconcile       DB_ReconcileClients over ROWS clients whose image is not
//                   their default image's (each gets the image and its two
//                   default packages)
//   results         ROWS updates reported done, one DB_SetPendingUpdate
//                   each, one after another on one handle, as the client
//                   communications' polling thread writes its workers'
//                   outcomes (the workers never write them themselves)
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/dbserver/server_session.h"
#include "bench/lib/stopwatch.h"
#include "platform/odbc/connection.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "platform/time/datetime.h"
#include "services/dbif/Vosk.h"

namespace odbc = tolmira::odbc;
using tolmira::text::copy_bounded;
using tolmira::text::format;
using tolmira::time::DateTime;

namespace {

// What a writer works with: a bare connection for its rows, the database
// server as the console reaches it, a Vosk handle as a service holds one.
struct Context {
  odbc::Connection& sql;
  ServerSession& session;
  long vosk;
  int rows;
};

struct Writer {
  std::function<void(Context&)> prepare;
  std::function<void(Context&)> run;
  std::function<void(odbc::Connection&)> remove;
};

// The MACs of a writer's rows: a prefix of its own and a number.
std::wstring Mac(const wchar_t* prefix, int row) { return format(L"%s%08X", prefix, row); }
std::wstring MoverMac(int row) { return Mac(L"1100", row); }

void Check(int result, const char* what) {
  if (result == 0) throw std::runtime_error(std::string(what) + ": " + tolmira::text::narrow(DB_GetLastError()));
}

void InsertClients(odbc::Connection& sql, const wchar_t* prefix, int rows, const wchar_t* os, const wchar_t* image) {
  odbc::Transaction transaction(sql);
  for (int row = 0; row < rows; ++row) {
    sql.execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, OS, FLASHSZ, IMAGE, GROUP1, GROUP2, GROUP3) "
                L"VALUES (?, ?, ?, 64, ?, 'A', 'Bench', 'Bench')",
                {Mac(prefix, row), format(L"Bench%05d", row), std::wstring(os), std::wstring(image)});
  }
  transaction.commit();
}

void InsertMovers(odbc::Connection& sql, int rows) { InsertClients(sql, L"1100", rows, L"NT", L"Img"); }

// A group's clients have been in the database for a while before they are
// deleted, so the table's statistics know them (autovacuum analyses a table
// within a minute of a tenth of it changing). Without, PostgreSQL took the
// new rows for few and read the whole of CLIENTS for each list of 250 MACs
// instead of looking them up in its key.
void AnalyzeClients(odbc::Connection& sql) { sql.execute(L"ANALYZE CLIENTS"); }

// The audit rows' time span: a year no other row has.
const DateTime kLogFrom(2001, 1, 1);
const DateTime kLogTo(2001, 12, 31, 23, 59, 59);
const std::filesystem::path kArchive = std::filesystem::temp_directory_path() / "tolmira-bench-archive.txt";
const std::filesystem::path kImportFolder = std::filesystem::temp_directory_path() / "tolmira-bench-import";

void InsertLogRows(odbc::Connection& sql, int rows) {
  odbc::Transaction transaction(sql);
  for (int row = 0; row < rows; ++row) {
    const DateTime when = kLogFrom + tolmira::time::Span(0, 0, 0, row);
    sql.execute(L"INSERT INTO LOG (CREATETIME, CLMACADD, SWPKGNAM, ACTION, USERID, ERRCODE) "
                L"VALUES (?, ?, 'Bench', 'Scheduled update', 'bench', 0)",
                {when.to_sql(), MoverMac(row)});
  }
  transaction.commit();
}

// The clients' records as the console holds them (untimed).
std::vector<CLIENTINFO> Records(ServerSession& session, int rows) {
  std::vector<CLIENTINFO> records;
  for (int row = 0; row < rows; ++row) {
    CLIENTINFO client;
    const std::wstring mac = MoverMac(row);
    if (!session.server().GetClientInfo(session.db(), &mac, &client)) session.Fail("GetClientInfo");
    records.push_back(client);
  }
  return records;
}

std::vector<CLIENTINFO> g_records;

// The clients the console deletes in one call once Yes to All is answered,
// and moves in one call to another group.
constexpr std::size_t kClientsPerBatch = 250;

const std::map<std::string, Writer> kWriters = {
    {"delete-clients",
     {[](Context& c) {
        InsertMovers(c.sql, c.rows);
        AnalyzeClients(c.sql);
      },
      [](Context& c) {
        std::list<CLIENTDELETION> batch;
        for (int row = 0; row < c.rows; ++row) {
          batch.emplace_back().CLMACADD = MoverMac(row);
          if (batch.size() < kClientsPerBatch && row + 1 < c.rows) continue;
          if (!c.session.server().DeleteClientBatch(c.session.db(), &batch)) c.session.Fail("DeleteClientBatch");
          batch.clear();
        }
      },
      [](odbc::Connection& sql) { sql.execute(L"DELETE FROM CLIENTS WHERE CLMACADD LIKE '1100%'"); }}},
    {"move-clients",
     {[](Context& c) {
        InsertMovers(c.sql, c.rows);
        g_records = Records(c.session, c.rows);
      },
      [](Context& c) {
        std::list<CLIENTINFO> batch;
        for (std::size_t row = 0; row < g_records.size(); ++row) {
          batch.emplace_back(g_records[row]).GROUP[0] = L"B";
          if (batch.size() < kClientsPerBatch && row + 1 < g_records.size()) continue;
          if (!c.session.server().ModifyClientInfoList(c.session.db(), &batch)) c.session.Fail("ModifyClientInfoList");
          batch.clear();
        }
      },
      [](odbc::Connection& sql) { sql.execute(L"DELETE FROM CLIENTS WHERE CLMACADD LIKE '1100%'"); }}},
    {"purge-log",
     {[](Context& c) { InsertLogRows(c.sql, c.rows); },
      [](Context& c) {
        if (!c.session.server().DeleteLogEntries(c.session.db(), &kLogFrom, &kLogTo)) c.session.Fail("DeleteLogEntries");
      },
      [](odbc::Connection& sql) {
        sql.execute(L"DELETE FROM LOG WHERE CREATETIME BETWEEN ? AND ?", {kLogFrom.to_sql(), kLogTo.to_sql()});
      }}},
    {"archive-log",
     {[](Context& c) { InsertLogRows(c.sql, c.rows); },
      [](Context& c) {
        const std::wstring file = kArchive.wstring();
        const std::wstring separator = L",";
        if (!c.session.server().ArchiveLog(c.session.db(), &file, &separator, &kLogFrom, &kLogTo)) {
          c.session.Fail("ArchiveLog");
        }
      },
      [](odbc::Connection& sql) {
        sql.execute(L"DELETE FROM LOG WHERE CREATETIME BETWEEN ? AND ?", {kLogFrom.to_sql(), kLogTo.to_sql()});
        std::filesystem::remove(kArchive);
      }}},
    {"import",
     {[](Context& c) {
        std::filesystem::create_directories(kImportFolder);
        std::ofstream packages(kImportFolder / "Swpkg.txt", std::ios::binary);
        for (int row = 0; row < c.rows; ++row) {
          packages << "BenchPkg" << row << ",Apps,1,Bench package,benchpkg" << row << ".tsp,NT,1,Full,\r\n";
        }
        std::ofstream(kImportFolder / "Defimage.txt", std::ios::binary) << "91,64,BenchImage,*,*,*,NT\r\n";
        std::ofstream(kImportFolder / "Defswpkg.txt", std::ios::binary) << "91,BenchPkg0,1\r\n";
      },
      [](Context& c) {
        const std::wstring folder = kImportFolder.wstring() + L"/";
        Check(DB_ImportFiles(c.vosk, (folder + L"Swpkg.txt").c_str(), (folder + L"Defimage.txt").c_str(),
                             (folder + L"Defswpkg.txt").c_str()),
              "DB_ImportFiles");
      },
      [](odbc::Connection& sql) {
        sql.execute(L"DELETE FROM SWPKGS WHERE SWPKGNAM LIKE 'BenchPkg%'");
        sql.execute(L"DELETE FROM DEFSWPKG WHERE DEFIMGNUM = 91");
        sql.execute(L"DELETE FROM DEFIMAGE WHERE DEFIMGNUM = 91");
        std::filesystem::remove_all(kImportFolder);
      }}},
    {"discovery",
     {[](Context&) {},
      [](Context& c) {
        std::vector<tag_CLIENTINFO> found(static_cast<std::size_t>(c.rows));
        for (int row = 0; row < c.rows; ++row) {
          tag_CLIENTINFO& client = found[static_cast<std::size_t>(row)];
          copy_bounded(client.CLMACADD, std::wstring_view(Mac(L"0E00", row)));
          copy_bounded(client.CLNAME, std::wstring_view(format(L"Found%05d", row)));
          copy_bounded(client.IPADDR, std::wstring_view(format(L"10.2.%d.%d", row / 250, row % 250 + 1)));
        }
        std::vector<std::wstring> refusals;
        Check(DB_SetClientInfoList(c.vosk, found, 1, refusals), "DB_SetClientInfoList");
      },
      [](odbc::Connection& sql) { sql.execute(L"DELETE FROM CLIENTS WHERE CLMACADD LIKE '0E00%'"); }}},
    {"reconcile",
     {[](Context& c) {
        c.sql.execute(L"INSERT INTO DEFIMAGE (DEFIMGNUM, MEDIASIZE, IMAGENAME, GROUP1, GROUP2, GROUP3, OS) "
                    L"VALUES (92, 64, 'BenchImage', '*', '*', '*', 'BenchOS')");
        c.sql.execute(L"INSERT INTO DEFSWPKG (DEFIMGNUM, SWPKGNAME, SEQUENCE) VALUES (92, 'BenchA', 1), (92, 'BenchB', 2)");
        InsertClients(c.sql, L"0F00", c.rows, L"BenchOS", L"OldImage");
      },
      [](Context& c) { Check(DB_ReconcileClients(c.vosk), "DB_ReconcileClients"); },
      [](odbc::Connection& sql) {
        sql.execute(L"DELETE FROM PENDING WHERE CLMACADD LIKE '0F00%'");
        sql.execute(L"DELETE FROM CLIENTS WHERE CLMACADD LIKE '0F00%'");
        sql.execute(L"DELETE FROM DEFSWPKG WHERE DEFIMGNUM = 92");
        sql.execute(L"DELETE FROM DEFIMAGE WHERE DEFIMGNUM = 92");
      }}},
    {"results",
     {[](Context& c) {
        odbc::Transaction transaction(c.sql);
        for (int row = 0; row < c.rows; ++row) {
          c.sql.execute(L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, \"ORDER\", UPDTYPE, STATUS, CRTUSER) "
                      L"VALUES (?, 'BenchResult', 1, 'DEMAND', 'INPROGRESS', 'bench')",
                      {Mac(L"1000", row)});
        }
        transaction.commit();
      },
      [](Context& c) {
        for (int row = 0; row < c.rows; ++row) {
          tag_PENDINGINFO result;
          copy_bounded(result.CLMACADD, std::wstring_view(Mac(L"1000", row)));
          copy_bounded(result.SWPKGNAM, std::wstring_view(L"BenchResult"));
          copy_bounded(result.CRTUSER, std::wstring_view(L"bench"));
          result.STATUS = UPDATE_SUCCESS;
          Check(DB_SetPendingUpdate(c.vosk, &result, L"Package: BenchResult success"), "DB_SetPendingUpdate");
        }
      },
      [](odbc::Connection& sql) {
        sql.execute(L"DELETE FROM PENDING WHERE CLMACADD LIKE '1000%'");
        sql.execute(L"DELETE FROM CLSWPKGS WHERE CLMACADD LIKE '1000%'");
      }}},
};

}  // namespace

int main(int argc, char** argv) {
  const std::string name = argc > 1 ? argv[1] : "";
  const int rows = argc > 2 ? std::atoi(argv[2]) : 0;
  std::optional<BenchDatabase> database = ParseBenchDatabase(argc, argv, 3);
  const auto writer = kWriters.find(name);
  if (writer == kWriters.end() || rows < 1 || !database) {
    std::fprintf(stderr, "usage: %s WRITER ROWS %s\n", argv[0], kBenchDatabaseUsage);
    return 2;
  }
  try {
    odbc::Connection sql(database->connection_string);
    tag_DBINFO info;
    info.type = database->record.nDatabaseType == DBCONNECT_SQLITE ? DBTYPE_SQLITE : DBTYPE_POSTGRESQL;
    copy_bounded(info.server, std::wstring_view(database->record.szServer));
    copy_bounded(info.user, std::wstring_view(database->record.szUser));
    copy_bounded(info.password, std::wstring_view(database->record.szPassword));
    ServerSession session(std::move(*database));
    const long vosk = DB_OpenDatabase(&info);
    Check(vosk != 0, "DB_OpenDatabase");
    Context context{sql, session, vosk, rows};
    writer->second.remove(sql);
    writer->second.prepare(context);
    const double milliseconds = ElapsedMilliseconds([&] { writer->second.run(context); });
    writer->second.remove(sql);
    DB_CloseDatabase(vosk);
    std::printf("ours %.1f\n", milliseconds);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}
