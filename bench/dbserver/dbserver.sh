# The database server benchmark, on SQLite and on PostgreSQL (a throw-away
# cluster of lib/postgresql.sh in the server namespace, Debian's default
# settings unless BENCH_PG_SETTINGS=relaxed), with BENCH_DBSERVER_CLIENTS
# (10,000) clients in each, each client with BENCH_DBSERVER_PENDING (2)
# pending updates of other packages, as a fleet in use has them:
#  - the client list of the view "All Clients" (every client) through the
#    server's COM interface, a session's first listing and a warm one,
#    against the same query in a plain ODBC program with none of the
#    project's code (tolmira-bench-odbc-client-list), each first listing in
#    a process of its own, our process and the peer's alternating; and, for
#    scale, the bare query in the engine's own shell (sqlite3's .timer,
#    psql's \timing, rows written to /dev/null), in milliseconds;
#  - a package's distribution to 1,000 and to 10,000 clients
#    (BENCH_DBSERVER_DISTRIBUTIONS) as the distribution wizard's Create step
#    sends it, a batch of clients a transaction, twice in one session (a
#    console kept open: its second shows plans kept from the first), and as
#    it sent it before (one transaction per client;
#    BENCH_DBSERVER_DISTRIBUTION_MODES), in milliseconds: PostgreSQL against
#    SQLite, runs alternating;
#  - the writers that go over many clients or rows (BENCH_DBSERVER_WRITERS,
#    each with BENCH_DBSERVER_ROWS, 10,000, rows): PostgreSQL against
#    SQLite, runs alternating, in milliseconds.
# Sourced by run.sh with $release (the release build) and $work (a scratch
# folder). The server library is installed and registered in a root of its
# own, as scripts/run.sh installs it for the console.
dbserver_clients=${BENCH_DBSERVER_CLIENTS:-10000}
dbserver_pairs=${BENCH_PAIRS:-3}
read -r -a dbserver_distributions <<<"${BENCH_DBSERVER_DISTRIBUTIONS:-1000 10000}"
read -r -a dbserver_distribution_modes <<<"${BENCH_DBSERVER_DISTRIBUTION_MODES:-per-client batched}"
read -r -a dbserver_writers <<<"${BENCH_DBSERVER_WRITERS:-delete-clients move-clients purge-log archive-log import \
discovery reconcile results}"
dbserver_rows=${BENCH_DBSERVER_ROWS:-10000}
dbserver_pending=${BENCH_DBSERVER_PENDING:-2}
dbserver_package=Editor

# The rows, for both engines: the package, the clients with the columns a
# discovered client has filled, and each client's pending updates of other
# packages (scheduled next year). $1 to $3 are the SQL expressions of client
# i's MAC, its name and its serial number (names in a shuffled order, so
# that the list is sorted for real).
dbserver_rows() {
  cat <<SQL
INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SCRIPTFILE) VALUES ('$dbserver_package', 'Applications', '$dbserver_package.tsp');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $dbserver_pending)
  INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SCRIPTFILE)
  SELECT 'Scheduled' || i, 'Applications', 'Scheduled' || i || '.tsp'
  FROM n WHERE i <= $dbserver_pending;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $dbserver_clients - 1)
  INSERT INTO CLIENTS (CLMACADD, CLNAME, IPADDR, IPTYPE, OS, IMAGE, FLASHSZ, FLASHMFG, MEM,
    GROUP1, GROUP2, LASTDATETIME, ICAVERSION, RDPVERSION, AGENTVERSION, SUBNET, PLATFORM, SERIALNUM,
    LOCATION, CONTACT, CLIENTID, MGMTTYPE, SUBNETMASK, GATEWAY, DNS, DNS1, WINS, VERSION)
  SELECT $1, $2, '10.1.' || (i / 250) || '.' || (i % 250 + 1), 'DHCP', 'Linux', 'standard.img', 64, 'Flashco', 256,
    'Floor ' || (i % 10), 'Room ' || (i % 100), '2026-12-01 08:00:00', '10.1', '6.0', '3.02', '10.1.0.0', 'x86', $3,
    'Building A', 'Help desk', i, 'SNMP', '255.255.0.0', '10.1.0.1', 1, '10.1.0.2', 0, '3.02'
  FROM n;
INSERT INTO PENDING (CLMACADD, SWPKGNAM, "ORDER", UPDTYPE, STATUS, SCHDATETIME, CRTDATETIME, CRTUSER, LCDATETIME,
    LCUSER, MAXPOST, TIMESTRIED)
  SELECT CLIENTS.CLMACADD, SWPKGS.SWPKGNAM, CAST(substr(SWPKGS.SWPKGNAM, 10) AS INTEGER), 'SCHEDULED', 'PENDING',
    '2027-06-01 08:00:00', '2026-12-01 08:00:00', 'admin', '2026-12-01 08:00:00', 'admin', 0, 0
  FROM CLIENTS CROSS JOIN SWPKGS WHERE SWPKGS.SWPKGNAM LIKE 'Scheduled%';
SQL
}

# Each engine's database: dbserver_arguments_ENGINE as our programs take it,
# dbserver_odbc_ENGINE as an ODBC connection string.
dbserver_database_sqlite() {
  scripts/create-db.sh sqlite "$work/dbserver.db" >/dev/null
  dbserver_rows "printf('0A00%08X', i)" "printf('TC%05d', (i * 7919) % $dbserver_clients)" "printf('SN%08d', i)" |
    sqlite3 "$work/dbserver.db"
  dbserver_arguments_sqlite=(sqlite "$work/dbserver.db")
  dbserver_odbc_sqlite="Driver={SQLite3};Database=$work/dbserver.db"
}

dbserver_database_postgresql() {
  bench_postgresql_start tolbench_dbserver
  dbserver_rows "'0A00' || lpad(upper(to_hex(i)), 8, '0')" \
    "'TC' || lpad(((i * 7919) % $dbserver_clients)::text, 5, '0')" "'SN' || lpad(i::text, 8, '0')" | bench_psql
  # The statistics autovacuum gathers within a minute of the rows' arrival,
  # at once: the runs are planned as a database in use plans them.
  bench_psql <<<"SET client_min_messages = error; ANALYZE"
  dbserver_arguments_postgresql=(postgresql "127.0.0.1:$bench_pg_port/tolbench_dbserver" "$bench_pg_user"
    "$bench_pg_password")
  dbserver_odbc_postgresql="Driver={PostgreSQL Unicode};Servername=127.0.0.1;Port=$bench_pg_port"
  dbserver_odbc_postgresql+=";Database=tolbench_dbserver;UID=$bench_pg_user;PWD=$bench_pg_password"
}

# The bare query's milliseconds in the engine's shell.
dbserver_query="SELECT * FROM CLIENTS ORDER BY CLNAME"
dbserver_bare_sqlite() {
  printf '.output /dev/null\n.timer on\n%s;\n' "$dbserver_query" | in_server sqlite3 -batch "$work/dbserver.db" |
    sed -n 's/^Run Time: real \([0-9.]*\).*/\1/p' | python3 -c "print(f'{float(input()) * 1000:.2f}')"
}

dbserver_bare_postgresql() {
  printf '\\o /dev/null\n\\timing on\n%s;\n' "$dbserver_query" | bench_psql | sed -n 's/^Time: \([0-9.]*\) ms.*/\1/p'
}

# Runs one of our programs in the server namespace with the root that holds
# the registered server.
dbserver_run() {
  TOLMIRA_ROOT=$work/root in_server "$release/bin/$1" "${@:2}"
}

# The value of a "NAME v1 v2 ..." line of a program's output.
dbserver_field() { sed -n "s/^$1 //p"; }

dbserver_client_list() {
  local engine=$1 ours_first=() peer_first=() ours_warm=() peer_warm=() bare=() arguments odbc output i
  arguments="dbserver_arguments_$engine[@]"
  odbc="dbserver_odbc_$engine"
  for ((i = 0; i < dbserver_pairs; i++)); do
    output=$(dbserver_run tolmira-bench-client-list 1 "${!arguments}")
    ours_first+=("$(dbserver_field first <<<"$output")") ours_warm+=("$(dbserver_field warm <<<"$output")")
    output=$(in_server "$release/bin/tolmira-bench-odbc-client-list" 1 "$engine" "${!odbc}")
    peer_first+=("$(dbserver_field first <<<"$output")") peer_warm+=("$(dbserver_field warm <<<"$output")")
    bare+=("$("dbserver_bare_$engine")")
  done
  bench_report "client-list-first-$engine (a session's first listing; peer: a plain ODBC program's first)" ms \
    "${ours_first[@]}" -- "${peer_first[@]}"
  bench_report "client-list-$engine (warm; peer: the plain ODBC program's warm listing)" ms \
    "${ours_warm[@]}" -- "${peer_warm[@]}"
  bench_report "  for scale, the warm listing against the query in the engine's own shell" ms \
    "${ours_warm[@]}" -- "${bare[@]}"
}

# PostgreSQL's milliseconds against SQLite's, runs alternating: "$@" is the
# program and its arguments up to the database. A program that times more
# than one run in its session (a console kept open) gives a figure for each.
dbserver_engines() {
  local name=$1 sqlite=() postgresql=() i run label
  shift
  for ((i = 0; i < dbserver_pairs; i++)); do
    sqlite+=("$(dbserver_run "$@" "${dbserver_arguments_sqlite[@]}" | dbserver_field ours)")
    postgresql+=("$(dbserver_run "$@" "${dbserver_arguments_postgresql[@]}" | dbserver_field ours)")
  done
  for ((run = 1; run <= $(wc -w <<<"${postgresql[0]}"); run++)); do
    label=$name
    ((run == 1)) || label+=", the session's run $run"
    # shellcheck disable=SC2046 # one figure per process
    bench_report "$label (ours: PostgreSQL; peer: SQLite)" ms \
      $(printf '%s\n' "${postgresql[@]}" | cut -d' ' -f"$run") -- $(printf '%s\n' "${sqlite[@]}" | cut -d' ' -f"$run")
  done
}

bench_dbserver() {
  install -D -m 0755 "$release/lib/libGorvantrel.so" "$work/root/system/libGorvantrel.so"
  TOLMIRA_ROOT=$work/root "$release/bin/regsvr" "$work/root/system/libGorvantrel.so" >/dev/null
  dbserver_database_sqlite
  dbserver_database_postgresql
  bench_machine
  local engine clients mode writer runs
  for engine in sqlite postgresql; do dbserver_client_list "$engine"; done
  bench_machine
  for clients in "${dbserver_distributions[@]}"; do
    for mode in "${dbserver_distribution_modes[@]}"; do
      # Batched, twice in a session; one client at a time (minutes), once.
      runs=1
      [ "$mode" = batched ] && runs=2
      dbserver_engines "distribution-$clients-$mode" tolmira-bench-distribution "$runs" "$clients" "$mode" \
        "$dbserver_package"
    done
  done
  bench_machine
  for writer in "${dbserver_writers[@]}"; do
    dbserver_engines "$writer-$dbserver_rows" tolmira-bench-writers "$writer" "$dbserver_rows"
  done
  bench_machine
  bench_postgresql_stop
}
