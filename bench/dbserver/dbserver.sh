# The database server benchmark, on SQLite and on PostgreSQL (a throw-away
# cluster of lib/postgresql.sh in the server namespace), with 10,000 clients:
#  - the client list of the view "All Clients" (every client) through the
#    server's COM interface, the first of a session and a warm one, against
#    the bare query in the engine's own
#    shell (sqlite3's .timer, psql's \timing: the statement and its rows,
#    written to /dev/null), in milliseconds; and the same query through the
#    same ODBC driver without the server, which tells the server's own share;
#  - the distribution of one package to every client, one SetPendingUpdate
#    per client as the distribution wizard's Create step makes them, until
#    every row is in PENDING, in seconds; no peer.
# Sourced by run.sh with $release (the release build) and $work (a scratch
# folder). The server library is installed and registered in a root of its
# own, as scripts/run.sh installs it for the console.
dbserver_clients=10000
dbserver_pairs=${BENCH_PAIRS:-3}
dbserver_package=Editor

# The rows, for both engines: the package, and the clients with the columns
# a discovered client has filled. $1 to $3 are the SQL expressions of client
# i's MAC, its name and its serial number (names in a shuffled order, so
# that the list is sorted for real).
dbserver_rows() {
  cat <<SQL
INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SCRIPTFILE) VALUES ('$dbserver_package', 'Applications', '$dbserver_package.tsp');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $dbserver_clients - 1)
  INSERT INTO CLIENTS (CLMACADD, CLNAME, IPADDR, IPTYPE, OS, IMAGE, FLASHSZ, FLASHMFG, MEM,
    GROUP1, GROUP2, LASTDATETIME, ICAVERSION, RDPVERSION, AGENTVERSION, SUBNET, PLATFORM, SERIALNUM,
    LOCATION, CONTACT, CLIENTID, MGMTTYPE, SUBNETMASK, GATEWAY, DNS, DNS1, WINS, VERSION)
  SELECT $1, $2, '10.1.' || (i / 250) || '.' || (i % 250 + 1), 'DHCP', 'Linux', 'standard.img', 64, 'Flashco', 256,
    'Floor ' || (i % 10), 'Room ' || (i % 100), '2026-12-01 08:00:00', '10.1', '6.0', '3.02', '10.1.0.0', 'x86', $3,
    'Building A', 'Help desk', i, 'SNMP', '255.255.0.0', '10.1.0.1', 1, '10.1.0.2', 0, '3.02'
  FROM n;
SQL
}

# Sets dbserver_arguments: the database as the programs take it.
dbserver_database_sqlite() {
  scripts/create-db.sh sqlite "$work/dbserver.db" >/dev/null
  dbserver_rows "printf('0A00%08X', i)" "printf('TC%05d', (i * 7919) % $dbserver_clients)" "printf('SN%08d', i)" |
    sqlite3 "$work/dbserver.db"
  dbserver_arguments=(sqlite "$work/dbserver.db")
}

dbserver_database_postgresql() {
  bench_postgresql_start tolbench_dbserver
  dbserver_rows "'0A00' || lpad(upper(to_hex(i)), 8, '0')" \
    "'TC' || lpad(((i * 7919) % $dbserver_clients)::text, 5, '0')" "'SN' || lpad(i::text, 8, '0')" | bench_psql
  dbserver_arguments=(postgresql "127.0.0.1:$bench_pg_port/tolbench_dbserver" "$bench_pg_user" "$bench_pg_password")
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

# Runs a program in the server namespace with the root that holds the
# registered server.
dbserver_run() {
  TOLMIRA_ROOT=$work/root in_server "$release/bin/$1" "${@:2}"
}

# Our listing and the bare query, alternating, two programs (two sessions)
# per pair: one times our first listing, the other the bare query's first
# (each in a process of its own), and the first also a warm pair.
dbserver_client_list() {
  local engine=$1 ours=() odbc=() bare=() first_ours=() first_odbc=() runs i
  for ((i = 0; i < dbserver_pairs; i++)); do
    mapfile -t runs < <(dbserver_run tolmira-bench-client-list 1 ours "${dbserver_arguments[@]}")
    first_ours+=("${runs[0]#first }")
    ours+=("${runs[1]#ours }") odbc+=("${runs[2]#odbc }")
    mapfile -t runs < <(dbserver_run tolmira-bench-client-list 1 odbc "${dbserver_arguments[@]}")
    first_odbc+=("${runs[0]#first }")
    bare+=("$("dbserver_bare_$engine")")
  done
  bench_report "client-list-$engine" ms "${ours[@]}" -- "${bare[@]}"
  bench_report "  the query through the same ODBC driver, without the server" ms "${ours[@]}" -- "${odbc[@]}"
  bench_report "client-list-first-$engine (a session's first listing)" ms "${first_ours[@]}" -- "${bare[@]}"
  bench_report "  against the first bare query through the same ODBC driver" ms "${first_ours[@]}" -- "${first_odbc[@]}"
}

dbserver_distribution() {
  local runs ours
  mapfile -t runs < <(dbserver_run tolmira-bench-distribution "$dbserver_pairs" "$dbserver_package" \
    "${dbserver_arguments[@]}")
  read -r -a ours <<<"${runs[0]#ours }"
  bench_report_ours "distribution-$1" s "${ours[@]}"
}

bench_dbserver() {
  install -D -m 0755 "$release/lib/libGorvantrel.so" "$work/root/system/libGorvantrel.so"
  TOLMIRA_ROOT=$work/root "$release/bin/regsvr" "$work/root/system/libGorvantrel.so" >/dev/null
  local engine
  for engine in sqlite postgresql; do
    "dbserver_database_$engine"
    dbserver_client_list "$engine"
    dbserver_distribution "$engine"
  done
  bench_postgresql_stop
}
