# A throw-away PostgreSQL cluster for a benchmark (testing/peers/postgresql.sh)
# inside the server namespace, with a fresh Tolmira database in it. Sourced by
# run.sh, which stops it at the end with bench_postgresql_stop.
#
#   bench_postgresql_start DATABASE   sets bench_pg_port, bench_pg_user and
#                                     bench_pg_password
#   bench_psql [OPTION...]            runs psql on that database (SQL on stdin)
#   bench_postgresql_settings         prints the settings that decide what a
#                                     commit costs, as the server reports them
#
# BENCH_PG_SETTINGS chooses the server's settings (TOLMIRA_PG_SETTINGS of
# testing/peers/postgresql.sh): "default" (the default), the postgresql.conf
# that initdb writes, durable as a cluster Debian makes (fsync,
# synchronous_commit and full_page_writes on: every commit waits for the
# disk); "relaxed", the test suite's cluster, whose commits do not wait for
# the disk: figures taken with it are named as such.
bench_pg_settings=${BENCH_PG_SETTINGS:-default}

bench_postgresql_start() {
  local database=$1 connection
  connection=$(TOLMIRA_BUILD_DIR=$work/pg TOLMIRA_PG_SETTINGS=$bench_pg_settings \
    ip netns exec "$bench_server_ns" bash testing/peers/postgresql.sh start |
    sed -n "s/^export TOLMIRA_TEST_PG=//p")
  connection=$(eval "printf '%s' $connection")
  bench_pg_port=$(sed -n 's/.*;Port=\([0-9]*\);.*/\1/p' <<<"$connection")
  bench_pg_user=$(sed -n 's/.*;UID=\([^;]*\);.*/\1/p' <<<"$connection")
  bench_pg_password=$(sed -n 's/.*;PWD=\([^;]*\)$/\1/p' <<<"$connection")
  bench_pg_database=$database
  in_server scripts/create-db.sh postgresql \
    "Server=127.0.0.1;Port=$bench_pg_port;Database=$database;Uid=$bench_pg_user;Pwd=$bench_pg_password" >/dev/null
  echo "PostgreSQL ($bench_pg_settings settings): $(bench_postgresql_settings)"
}

bench_psql() {
  PGPASSWORD=$bench_pg_password in_server psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$bench_pg_port" \
    -U "$bench_pg_user" -d "$bench_pg_database" "$@"
}

bench_postgresql_settings() {
  printf '%s\n' "SELECT string_agg(name || '=' || current_setting(name), ' ' ORDER BY name) FROM pg_settings
    WHERE name IN ('fsync', 'synchronous_commit', 'full_page_writes', 'wal_sync_method', 'shared_buffers',
                   'autovacuum')" | bench_psql -t -A
}

bench_postgresql_stop() {
  TOLMIRA_BUILD_DIR=$work/pg bash testing/peers/postgresql.sh stop >/dev/null 2>&1 || true
}
