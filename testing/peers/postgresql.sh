#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the database tests.
#
#   source testing/peers/postgresql.sh        start a fresh cluster, export TOLMIRA_TEST_PG
#   bash testing/peers/postgresql.sh [start]  start it and print the export line
#   bash testing/peers/postgresql.sh stop     stop it and remove its data
#   eval "$(testing/peers/postgresql.sh env)"  export TOLMIRA_TEST_PG of the running one
#
# The cluster listens on a free loopback TCP port and keeps its data in a
# temporary folder owned by the postgres OS user (initdb refuses to run as
# root). Its state (data folder, port, connection string) is recorded in
# ${TOLMIRA_BUILD_DIR:-build}/pg/state, readable by its owner only since it
# holds the test role's random password. Starting always stops the cluster of
# an earlier run first. No trap is set: the cluster stays up after the caller
# ends (so that a failed suite can be inspected), and the next start or
# "stop" removes it.
#
# TOLMIRA_TEST_PG is an ODBC connection string without a Database attribute:
#   Driver={PostgreSQL Unicode};Servername=127.0.0.1;Port=PORT;UID=tolmira_test;PWD=<random hex>
# (psqlodbc keeps braces as part of most values, so only the driver name has
# them; when the driver is not registered, Driver= names its library.)
# The role may create databases (and, as their owner, the citext extension in
# them).
#
# TOLMIRA_PG_SETTINGS chooses the server's settings:
#   relaxed  (the default, for the test suite's speed) fsync,
#            synchronous_commit and full_page_writes off: a commit does not
#            wait for the disk, and a crash of the machine may lose the
#            cluster, which a test's throw-away cluster can afford;
#            max_connections 300, since suites run side by side; autovacuum
#            off, since its workers connect to the short-lived test
#            databases, and DROP DATABASE ... WITH (FORCE) may not end them
#            (42501) for a role that is not a superuser.
#   default  the postgresql.conf that initdb writes, whose durability and
#            memory settings are those of a cluster Debian makes
#            (pg_createcluster): every commit waits for its WAL to reach the
#            disk. The benchmarks run on this one (bench/lib/postgresql.sh).

_tolmira_pg_state_dir() {
  local repo build
  repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  build=${TOLMIRA_BUILD_DIR:-build}
  case "$build" in
    /*) ;;
    *) build="$repo/$build" ;;
  esac
  printf '%s/pg\n' "$build"
}

_tolmira_pg_bindir() {
  local dir
  for dir in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
    if [ -x "$dir/initdb" ]; then
      printf '%s\n' "$dir"
      return 0
    fi
  done
  echo "postgresql.sh: no PostgreSQL server found under /usr/lib/postgresql (install the postgresql package)" >&2
  return 1
}

# Runs a command as the cluster's owner: the postgres OS user when we are
# root, ourselves otherwise.
_tolmira_pg_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

_tolmira_pg_stop() {
  local state_dir state data pid bindir
  state_dir=$(_tolmira_pg_state_dir)
  state="$state_dir/state"
  [ -f "$state" ] || return 0
  data=$(sed -n 's/^data=//p' "$state")
  if [ -n "$data" ] && [ -d "$data/cluster" ]; then
    bindir=$(_tolmira_pg_bindir)
    if ! _tolmira_pg_as_owner "$bindir/pg_ctl" stop -D "$data/cluster" -m immediate -w >/dev/null 2>&1; then
      pid=$(head -n 1 "$data/cluster/postmaster.pid" 2>/dev/null || true)
      if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; fi
    fi
  fi
  case "$data" in
    */tolmira-pg.*) rm -rf "$data" ;;
  esac
  rm -f "$state"
}

_tolmira_pg_free_port() {
  local port used
  used=$(ss -Htan 2>/dev/null | awk '{print $4}' | sed 's/.*://' | sort -u)
  for _ in $(seq 1 200); do
    port=$((20000 + RANDOM % 40000))
    if ! grep -qx "$port" <<<"$used"; then
      printf '%s\n' "$port"
      return 0
    fi
  done
  echo "postgresql.sh: no free TCP port found" >&2
  return 1
}

_tolmira_pg_odbc_driver() {
  if odbcinst -q -d -n "PostgreSQL Unicode" >/dev/null 2>&1; then
    printf 'PostgreSQL Unicode\n'
  else
    local library
    for library in /usr/lib/*/odbc/psqlodbcw.so; do
      printf '%s\n' "$library"
      return 0
    done
  fi
}

# The server options of TOLMIRA_PG_SETTINGS (see the top of this file).
_tolmira_pg_settings() {
  case "${TOLMIRA_PG_SETTINGS:-relaxed}" in
    relaxed)
      printf '%s\n' "-c max_connections=300 -c fsync=off -c synchronous_commit=off -c full_page_writes=off \
-c autovacuum=off"
      ;;
    default) printf '\n' ;;
    *)
      echo "postgresql.sh: TOLMIRA_PG_SETTINGS is relaxed or default, not '$TOLMIRA_PG_SETTINGS'" >&2
      return 1
      ;;
  esac
}

_tolmira_pg_start() {
  local state_dir bindir data password port attempt socket settings
  settings=$(_tolmira_pg_settings) || return 1
  state_dir=$(_tolmira_pg_state_dir)
  bindir=$(_tolmira_pg_bindir)
  _tolmira_pg_stop
  mkdir -p "$state_dir"

  data=$(mktemp -d "${TMPDIR:-/tmp}/tolmira-pg.XXXXXX")
  chmod 0755 "$data"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$data"; fi
  password=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
  socket="$data/socket"
  _tolmira_pg_as_owner mkdir -m 0700 "$socket"
  (umask 077 && printf 'data=%s\n' "$data" >"$state_dir/state")

  _tolmira_pg_as_owner "$bindir/initdb" -D "$data/cluster" -U postgres \
    --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 \
    >"$data/initdb.log" 2>&1 || {
    cat "$data/initdb.log" >&2
    echo "postgresql.sh: initdb failed" >&2
    return 1
  }

  for attempt in 1 2 3 4 5; do
    port=$(_tolmira_pg_free_port)
    if _tolmira_pg_as_owner "$bindir/pg_ctl" start -D "$data/cluster" -w -t 60 -l "$data/server.log" \
        -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$socket $settings" \
        >/dev/null 2>&1; then
      break
    fi
    if [ "$attempt" -eq 5 ]; then
      cat "$data/server.log" >&2
      echo "postgresql.sh: the server did not start" >&2
      return 1
    fi
  done

  _tolmira_pg_as_owner "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$socket" -p "$port" -U postgres -d postgres \
    -c "CREATE ROLE tolmira_test LOGIN CREATEDB PASSWORD '$password'" >/dev/null

  TOLMIRA_TEST_PG="Driver={$(_tolmira_pg_odbc_driver)};Servername=127.0.0.1;Port=$port;UID=tolmira_test;PWD=$password"
  export TOLMIRA_TEST_PG
  (umask 077 && printf 'data=%s\nport=%s\nconnection=%s\n' "$data" "$port" "$TOLMIRA_TEST_PG" >"$state_dir/state")
}

# Prints the export line of the cluster that runs now; fails when none does.
_tolmira_pg_env() {
  local state data connection
  state="$(_tolmira_pg_state_dir)/state"
  data=$(sed -n 's/^data=//p' "$state" 2>/dev/null || true)
  connection=$(sed -n 's/^connection=//p' "$state" 2>/dev/null || true)
  if [ -z "$connection" ] || ! _tolmira_pg_as_owner "$(_tolmira_pg_bindir)/pg_ctl" status -D "$data/cluster" >/dev/null 2>&1; then
    echo "postgresql.sh: no test cluster runs; start one with: source testing/peers/postgresql.sh" >&2
    return 1
  fi
  printf 'export TOLMIRA_TEST_PG=%q\n' "$connection"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  case "${1:-start}" in
    start)
      _tolmira_pg_start
      printf 'export TOLMIRA_TEST_PG=%q\n' "$TOLMIRA_TEST_PG"
      ;;
    stop) _tolmira_pg_stop ;;
    env) _tolmira_pg_env ;;
    *)
      echo "usage: $0 [start|stop|env]" >&2
      exit 2
      ;;
  esac
else
  _tolmira_pg_start
fi
