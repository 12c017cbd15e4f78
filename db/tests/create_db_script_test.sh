#!/usr/bin/env bash
# Checks scripts/create-db.sh on one engine: it creates a fresh database with
# the seeded rows and refuses, without changing anything, a database that already holds tables.
#
#   create_db_script_test.sh sqlite
#   create_db_script_test.sh postgresql   (needs TOLMIRA_TEST_PG, exported by
#                                          testing/peers/postgresql.sh)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
create_db="$repo/scripts/create-db.sh"
work=$(mktemp -d)
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# A few of the seeded rows, read the same way on both engines ('|' between
# columns), and what they hold on a fresh database.
seeded_query="SELECT DBNAME, RUNONCE, (SELECT count(*) FROM GROUPTYPE),
  (SELECT VERSION FROM VERSION WHERE CONVERTIME IS NOT NULL) FROM PARAMTR"
seeded_rows="Tolmira|1|6|3.02"

# expect_seeded DESCRIPTION ROWS: ROWS is what seeded_query returned.
expect_seeded() {
  [ "$2" = "$seeded_rows" ] || fail "$1 holds the seeded rows '$2', not '$seeded_rows'"
}

# expect_refusal DESCRIPTION ARGS...: create-db.sh must fail with a message.
expect_refusal() {
  local description=$1 output
  shift
  if output=$(bash "$create_db" "$@" 2>&1); then
    fail "$description: create-db.sh succeeded"
  elif [ -z "$output" ]; then
    fail "$description: create-db.sh failed without a message"
  fi
}

test_sqlite() {
  local db="$work/fresh.db" tables before
  bash "$create_db" sqlite "$db" >/dev/null || fail "a new file: create-db.sh failed"
  tables=$(sqlite3 "$db" "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'")
  [ "$tables" = 24 ] || fail "a new file holds $tables tables, not 24"
  expect_seeded "a new file" "$(sqlite3 "$db" "$seeded_query")"

  before=$(sha256sum <"$db")
  expect_refusal "a created database" sqlite "$db"
  [ "$(sha256sum <"$db")" = "$before" ] || fail "the refused database was changed"

  sqlite3 "$work/other.db" "CREATE TABLE notes (text VARCHAR(10))"
  expect_refusal "a database with another table" sqlite "$work/other.db"
  [ "$(sqlite3 "$work/other.db" "SELECT count(*) FROM sqlite_master")" = 1 ] ||
    fail "the database with another table was changed"

  printf 'not a database\n' >"$work/text.db"
  expect_refusal "a file that is no database" sqlite "$work/text.db"
  [ "$(cat "$work/text.db")" = "not a database" ] || fail "the text file was changed"

  expect_refusal "a missing folder" sqlite "$work/missing/tolmira.db"
  [ ! -e "$work/missing" ] || fail "the missing folder was created"

  : >"$work/empty.db"
  bash "$create_db" sqlite "$work/empty.db" >/dev/null || fail "an empty file: create-db.sh failed"
}

test_postgresql() {
  if [ -z "${TOLMIRA_TEST_PG:-}" ]; then
    echo "TOLMIRA_TEST_PG is not set: start the test server with 'source testing/peers/postgresql.sh'" >&2
    exit 1
  fi
  # Global: the exit trap drops the database.
  name="tolmira_create_db_$$_$RANDOM"
  local connection="$TOLMIRA_TEST_PG;Database={$name}"
  # shellcheck source=scripts/lib/odbc_connection_string.sh
  source "$repo/scripts/lib/odbc_connection_string.sh"
  odbc_parse_connection_string "$TOLMIRA_TEST_PG"
  export PGHOST=${odbc_attributes[servername]:-${odbc_attributes[server]:-}}
  export PGPORT=${odbc_attributes[port]:-} PGUSER=${odbc_attributes[uid]:-}
  export PGPASSWORD=${odbc_attributes[pwd]:-} PGDATABASE=postgres
  trap 'psql -X -q -c "DROP DATABASE IF EXISTS \"$name\"" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

  bash "$create_db" postgresql "$connection" >/dev/null || fail "a new database: create-db.sh failed"
  local tables
  tables=$(PGDATABASE=$name psql -X -At -c \
    "SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public' AND table_type = 'BASE TABLE'")
  [ "$tables" = 24 ] || fail "a new database holds $tables tables, not 24"
  expect_seeded "a new database" "$(PGDATABASE=$name psql -X -At -c "$seeded_query")"

  PGDATABASE=$name psql -X -q -c "INSERT INTO RTPEND (ACTION) VALUES ('Marker')"
  expect_refusal "a created database" postgresql "$connection"
  [ "$(PGDATABASE=$name psql -X -At -c "SELECT count(*) FROM RTPEND")" = 1 ] ||
    fail "the refused database was changed"

  expect_refusal "a connection string without a database" postgresql "$TOLMIRA_TEST_PG"
  expect_refusal "a malformed connection string" postgresql "$TOLMIRA_TEST_PG;Database={$name"
}

trap 'rm -rf "$work"' EXIT
case "${1:-}" in
  sqlite) test_sqlite ;;
  postgresql) test_postgresql ;;
  *)
    echo "usage: $0 sqlite|postgresql" >&2
    exit 2
    ;;
esac
[ "$failures" -eq 0 ] || exit 1
echo "create-db.sh on ${1}: all checks passed"
