# A throw-away PostgreSQL cluster for a benchmark (testing/peers/postgresql.sh)
# inside the server namespace, with a fresh Tolmira database in it. Sourced by
# run.sh, which stops it at the end with bench_postgresql_stop.
#
#   bench_postgresql_start DATABASE   sets bench_pg_port, bench_pg_user and
#                                     bench_pg_password
#   bench_psql                        runs psql on that database (SQL on stdin)
bench_postgresql_start() {
  local database=$1 connection
  connection=$(TOLMIRA_BUILD_DIR=$work/pg ip netns exec "$bench_server_ns" bash testing/peers/postgresql.sh start |
    sed -n "s/^export TOLMIRA_TEST_PG=//p")
  connection=$(eval "printf '%s' $connection")
  bench_pg_port=$(sed -n 's/.*;Port=\([0-9]*\);.*/\1/p' <<<"$connection")
  bench_pg_user=$(sed -n 's/.*;UID=\([^;]*\);.*/\1/p' <<<"$connection")
  bench_pg_password=$(sed -n 's/.*;PWD=\([^;]*\)$/\1/p' <<<"$connection")
  bench_pg_database=$database
  in_server scripts/create-db.sh postgresql \
    "Server=127.0.0.1;Port=$bench_pg_port;Database=$database;Uid=$bench_pg_user;Pwd=$bench_pg_password" >/dev/null
}

bench_psql() {
  PGPASSWORD=$bench_pg_password in_server psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$bench_pg_port" \
    -U "$bench_pg_user" -d "$bench_pg_database"
}

bench_postgresql_stop() {
  TOLMIRA_BUILD_DIR=$work/pg bash testing/peers/postgresql.sh stop >/dev/null 2>&1 || true
}
