#!/usr/bin/env bash
# The set-up of a platform root (scripts/lib/root_setup.sh) keeps its
# database, settings and registry, which hold passwords, for root and the
# group tolmira-admins: on a fresh root, and on a root set up before whose
# files any local user could read (it mends them; they once stayed so).
# Then, as the console and the services use them: an administrator who is
# not root (a member of the group) opens the database and reads and writes
# the registry, and the hive keeps its group and mode; root confined as the
# services' systemd unit runs them (no right to pass over file modes) still
# reads what that administrator wrote, through the group the unit gives it;
# any other local user reads none of it; the MASTER share and the
# administrator's tools stay where they were reachable.
#
# The group is a line of a group file bind-mounted in a mount namespace of
# the test's own, so the machine's accounts stay as they are; the other
# users are bare numbers; the build is bind-mounted in that namespace where
# they reach it. Exits with 77 (skipped), saying why, without root.
#
#   root_modes_test.sh BUILD_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: root_modes_test.sh BUILD_DIR" >&2; exit 2; }
build_dir=$(cd "$1" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
admins_gid=64954
admin_uid=64955
stranger_uid=64956

if [ -z "${TOLMIRA_MODES_TEST_WORK:-}" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "root_modes_test.sh: needs root (a mount namespace, files of other users); skipped"
    exit 77
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # The roots must be reachable by the other users, as /var/lib is.
  chmod 0755 "$work"
  grep -v '^tolmira-admins:' /etc/group >"$work/group"
  echo "tolmira-admins:x:$admins_gid:" >>"$work/group"
  status=0
  TOLMIRA_MODES_TEST_WORK=$work unshare --mount --propagation private -- \
    bash -c 'mount --bind "$1" /etc/group && shift && exec bash "$@"' modes "$work/group" "$0" "$build_dir" ||
    status=$?
  exit "$status"
fi

work=$TOLMIRA_MODES_TEST_WORK
# The administrator and the services run this build's programs, and base/netsvc
# links to it. A checkout in a private home (/root is 0700) is out of the other
# users' reach, as it would be for a real administrator; here the build is
# shown at a place they reach, as an installation puts its programs, so that
# only the root's own modes decide what follows.
if [ "$build_dir" != "$work/build" ]; then
  mkdir "$work/build"
  mount --bind "$build_dir" "$work/build"
  build_dir=$work/build
fi
bin="$build_dir/bin"
# The programs are the sanitized build's; their leaks are not this test's
# subject.
export ASAN_OPTIONS=detect_leaks=0
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# as_admin COMMAND...: runs it as a console user among the administrators.
as_admin() { setpriv --reuid="$admin_uid" --regid="$admin_uid" --groups="$admins_gid" -- "$@"; }
# as_stranger COMMAND...: runs it as another local user.
as_stranger() { setpriv --reuid="$stranger_uid" --regid="$stranger_uid" --clear-groups -- "$@"; }
# as_service GROUPS COMMAND...: runs it as root with only the capabilities
# of the services' unit; GROUPS is setpriv's --groups or --clear-groups.
as_service() {
  local groups=$1
  shift
  setpriv --bounding-set=-all,+net_bind_service,+net_raw,+net_broadcast --no-new-privs "$groups" -- "$@"
}

# set_up ROOT: the set-up as run.sh does it, quietly.
set_up() {
  (
    # shellcheck source=scripts/lib/root_setup.sh
    source "$repo/scripts/lib/root_setup.sh"
    tolmira_root_setup "$1" "$build_dir" false false
  ) >"$work/setup.log" 2>&1 || { cat "$work/setup.log" >&2; fail "the set-up of $1 failed"; }
}

# attributes FORMAT PATH: stat's FORMAT of PATH, or "missing".
attributes() { stat -c "$1" "$2" 2>/dev/null || echo missing; }

# expect_private ROOT: the private folders and files are root's and the
# group's only.
expect_private() {
  local root=$1 path mode group
  for path in data registry base run/registry; do
    read -r mode group <<<"$(attributes '%a %G' "$root/$path")"
    [ "$mode" = 2770 ] && [ "$group" = tolmira-admins ] || fail "$root/$path is $mode $group, not 2770 tolmira-admins"
  done
  for path in data/tolmira.db registry/machine.hive registry/machine.lock base/db.ini base/swrep.ini base/import.ini; do
    read -r mode group <<<"$(attributes '%a %G' "$root/$path")"
    [ "$mode" = 660 ] && [ "$group" = tolmira-admins ] || fail "$root/$path is $mode $group, not 660 tolmira-admins"
    as_stranger cat "$root/$path" >/dev/null 2>&1 && fail "another local user reads $root/$path"
  done
  as_stranger ls "$root/shares/MASTER/tftp root" >/dev/null || fail "another local user no longer reads the MASTER share"
  [ -r "$root/system/libGorvantrel.so" ] && as_stranger test -r "$root/system/libGorvantrel.so" ||
    fail "the system directory's programs are no longer readable"
}

# --- a fresh root ------------------------------------------------------------
fresh="$work/fresh"
set_up "$fresh"
expect_private "$fresh"
grep -qx 'SupplementaryGroups=tolmira-admins' "$fresh/systemd/tolmira-Tolmira.service" ||
  fail "the services' unit does not make them members of tolmira-admins"

# --- the console's user among the administrators -----------------------------
export TOLMIRA_ROOT=$fresh
as_admin sqlite3 "$fresh/data/tolmira.db" "SELECT SWREPNAME FROM SWREPS" | grep -qx MASTER ||
  fail "an administrator cannot read the database"
as_admin sqlite3 "$fresh/data/tolmira.db" "CREATE TABLE MODES_PROBE (X INTEGER); DROP TABLE MODES_PROBE" ||
  fail "an administrator cannot write the database"
as_admin "$bin/reg" query 'HKLM\SOFTWARE\Tolmira' /v BaseDir >/dev/null || fail "an administrator cannot read the registry"
as_admin "$bin/reg" add 'HKLM\SOFTWARE\Tolmira\Probe' /v By /t REG_SZ /d admin /f >/dev/null ||
  fail "an administrator cannot write the registry"
read -r mode owner group <<<"$(attributes '%a %u %G' "$fresh/registry/machine.hive")"
[ "$mode" = 660 ] && [ "$owner" = "$admin_uid" ] && [ "$group" = tolmira-admins ] ||
  fail "the hive an administrator wrote is $mode $owner $group, not 660 $admin_uid tolmira-admins"
as_admin test -x "$fresh/base/netsvc" || fail "an administrator cannot run netsvc of the base folder"

# --- the services, confined as their unit runs them --------------------------
as_service --groups="$admins_gid" "$bin/reg" query 'HKLM\SOFTWARE\Tolmira\Probe' /v By >/dev/null ||
  fail "the services no longer read the registry an administrator wrote"
as_service --clear-groups "$bin/reg" query 'HKLM\SOFTWARE\Tolmira\Probe' /v By >/dev/null 2>&1 &&
  fail "without the group the confined services read it too: the group is not what lets them"
as_service --groups="$admins_gid" "$bin/reg" add 'HKLM\SOFTWARE\Tolmira\Probe' /v By /t REG_SZ /d services /f \
  >/dev/null || fail "the services no longer write the registry an administrator wrote"
read -r mode group <<<"$(attributes '%a %G' "$fresh/registry/machine.hive")"
[ "$mode" = 660 ] && [ "$group" = tolmira-admins ] ||
  fail "the hive the services rewrote is $mode $group, not 660 tolmira-admins"
as_service --groups="$admins_gid" sqlite3 "$fresh/data/tolmira.db" "SELECT COUNT(*) FROM SWREPS" >/dev/null ||
  fail "the services no longer read the database"
unset TOLMIRA_ROOT

# --- the same root set up again, its files readable by all meanwhile --------
chgrp -R root "$fresh"
find "$fresh" -type d -exec chmod 00755 {} +
find "$fresh" -type f -exec chmod 0644 {} +
set_up "$fresh"
expect_private "$fresh"

[ "$failures" -eq 0 ] || exit 1
echo "root modes: all checks passed"
