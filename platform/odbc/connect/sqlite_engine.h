#pragma once
// The settings of the SQLite library that the SQLite driver runs on, made
// before the process's first SQLite connection.

namespace tolmira::odbc::detail {

// SQLite's memory statistics off: SQLite counts each allocation of the
// process under one mutex for them, which nothing here reads, and the
// threads of a server that each work on a connection of their own (the PXE
// proxy's request threads) queue on that mutex. Once per process; it takes
// effect only before SQLite's first use there, and does nothing after.
void configure_sqlite_engine();

}  // namespace tolmira::odbc::detail
