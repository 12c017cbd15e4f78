#!/usr/bin/env bash
# Creates a fresh Tolmira database: the tables, the stored query and the rows a
# new database starts with: db/sqlite.sql or db/postgresql.sql, the PXE
# proxies' change notes (db/boot-changes-sqlite.sql or
# db/boot-changes-postgresql.sql), then db/seed.sql.
#
#   scripts/create-db.sh sqlite FILE
#   scripts/create-db.sh postgresql CONNECTION-STRING
#
# FILE may be missing or empty; its folder must exist. CONNECTION-STRING is
# the ODBC connection string the programs use; Server (or Servername), Port,
# Database, Uid and Pwd are taken from it. The named database is created when
# it does not exist and the login may create databases; otherwise it must
# exist already, and the login must be allowed to create tables in it.
#
# A database that already holds tables is never touched. Creation runs in one
# transaction: it is complete or leaves nothing behind.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib/odbc_connection_string.sh
source "$repo/scripts/lib/odbc_connection_string.sh"

die() {
  echo "create-db: $*" >&2
  exit 1
}

usage() {
  echo "usage: $0 sqlite FILE" >&2
  echo "       $0 postgresql CONNECTION-STRING" >&2
  exit 2
}

require_program() {
  command -v "$1" >/dev/null 2>&1 || die "$1 is not installed (scripts/install-deps.sh installs it)"
}

create_sqlite() {
  local file=$1 count existed=false
  require_program sqlite3
  # A name that begins with "-" must not be read as an option.
  case "$file" in
    /*) ;;
    *) file="./$file" ;;
  esac
  [ -d "$(dirname -- "$file")" ] || die "the folder of $1 does not exist"
  if [ -e "$file" ]; then
    existed=true
    [ -f "$file" ] || die "$1 is not a regular file"
    count=$(sqlite3 -batch -bail -readonly "$file" \
      "SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'view')" 2>&1) ||
      die "$1 is not an SQLite database: $count"
    [ "$count" = 0 ] || die "$1 already holds tables; refusing to touch it"
  fi
  if ! { echo "BEGIN;"; cat "$repo/db/sqlite.sql" "$repo/db/boot-changes-sqlite.sql" "$repo/db/seed.sql"; echo "COMMIT;"; } |
      sqlite3 -batch -bail "$file" >/dev/null; then
    if [ "$existed" = false ]; then rm -f -- "$file" "$file-journal" "$file-wal" "$file-shm"; fi
    die "creating the schema in $1 failed"
  fi
  echo "create-db: created the SQLite database $1"
}

# Runs psql with the connection taken from the environment (PGHOST, PGPORT,
# PGUSER, PGPASSWORD, PGDATABASE), never from its command line.
run_psql() {
  psql -X -q -v ON_ERROR_STOP=1 "$@"
}

postgresql_table_count() {
  run_psql -At <<'SQL'
SELECT count(*) FROM pg_catalog.pg_class AS c
  JOIN pg_catalog.pg_namespace AS n ON n.oid = c.relnamespace
  WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f')
    AND n.nspname NOT IN ('pg_catalog', 'information_schema')
    AND n.nspname NOT LIKE 'pg\_toast%'
SQL
}

# Creates the database named by PGDATABASE through the maintenance database
# when it does not exist. Fails, showing the first connection's error, when it
# exists (the connection failed for another reason) or cannot be created.
create_postgresql_database() {
  local name=$PGDATABASE connect_error=$1 exists
  if ! exists=$(PGDATABASE=postgres run_psql -At -v name="$name" 2>/dev/null <<'SQL'
SELECT count(*) FROM pg_catalog.pg_database WHERE datname = :'name'
SQL
  ) || [ "$exists" != 0 ]; then
    die "cannot connect to the database \"$name\": $connect_error"
  fi
  PGDATABASE=postgres run_psql -v name="$name" <<'SQL' ||
CREATE DATABASE :"name"
SQL
    die "the database \"$name\" does not exist and this login may not create it: create it, owned by this login, and run again"
  echo "create-db: created the PostgreSQL database \"$name\""
}

create_postgresql() {
  local count
  require_program psql
  odbc_parse_connection_string "$1" || die "malformed connection string"
  unset PGSERVICE PGSERVICEFILE PGHOST PGHOSTADDR PGPORT PGUSER PGPASSWORD PGDATABASE
  local host=${odbc_attributes[server]:-${odbc_attributes[servername]:-}}
  local port=${odbc_attributes[port]:-}
  local user=${odbc_attributes[uid]:-${odbc_attributes[username]:-}}
  local password=${odbc_attributes[pwd]:-${odbc_attributes[password]:-}}
  local database=${odbc_attributes[database]:-}
  [ -n "$database" ] || die "the connection string names no Database"
  if [ -n "$host" ]; then export PGHOST=$host; fi
  if [ -n "$port" ]; then export PGPORT=$port; fi
  if [ -n "$user" ]; then export PGUSER=$user; fi
  if [ -n "$password" ]; then export PGPASSWORD=$password; fi
  export PGDATABASE=$database
  export PGOPTIONS="-c client_min_messages=warning"

  connect_errors=$(mktemp)
  trap 'rm -f "$connect_errors"' EXIT
  if ! count=$(postgresql_table_count 2>"$connect_errors"); then
    create_postgresql_database "$(cat "$connect_errors")"
    count=$(postgresql_table_count) || die "cannot connect to the new database \"$database\""
  fi
  [ "$count" = 0 ] || die "the database \"$database\" already holds tables; refusing to touch it"
  run_psql --single-transaction -f "$repo/db/postgresql.sql" -f "$repo/db/boot-changes-postgresql.sql" \
    -f "$repo/db/seed.sql" >/dev/null ||
    die "creating the schema in the database \"$database\" failed"
  echo "create-db: created the schema in the PostgreSQL database \"$database\""
}

[ $# -eq 2 ] || usage
case "$1" in
  sqlite) create_sqlite "$2" ;;
  postgresql) create_postgresql "$2" ;;
  *) usage ;;
esac
