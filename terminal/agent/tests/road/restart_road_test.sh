#!/usr/bin/env bash
# A script that restarts a terminal and waits for it, on the road that
# scripts/run.sh sets up: a fresh root (scripts/lib/root_setup.sh) with its
# FTP server (scripts/lib/ftp_server.sh), the services run as run.sh runs
# them (scripts/lib/services_run.sh), and a real tolmira-agent in a network
# namespace of its own (scripts/agent-netns.sh) that a discovery pass finds.
# Packages are due for the terminal as pending updates; nothing is done by
# hand on the terminal.
#
#   restart_road_test.sh BUILD_DIR SCENARIO
#
#   restart      the package SP, RB, PS "240", SP runs through: the
#                terminal restarts, runs the end-pause program that the
#                server installed, and the script goes on
#   new-address  the same, with the terminal back from its restart at a new
#                address (the end-pause report is held inside the terminal
#                until its address has changed); the script goes on there,
#                and the terminal's row names the new address
#   lease-change the terminal changes its address between two packages; the
#                second finds it by its MAC, its row then names the new
#                address, and a third package goes there at once
#
# Everything runs in network and mount namespaces of the test's own, so the
# machine's network, ports and mounts stay as they are. The programs are
# those of BUILD_DIR. Exits with 77 (skipped), saying why, without root,
# vsftpd or its ftp account, or the tools it runs.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: restart_road_test.sh BUILD_DIR restart|new-address|lease-change" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../../.." && pwd)
build_dir=$(cd "$1" && pwd)
scenario=$2
bin="$build_dir/bin"
case "$scenario" in
  restart | new-address | lease-change) ;;
  *) echo "restart_road_test: unknown scenario $scenario" >&2; exit 2 ;;
esac

# shellcheck source=testing/road/road_steps.sh
source "$repo/testing/road/road_steps.sh"
road_require restart_road_test "network and mount namespaces, vsftpd" sqlite3 ip ss setsid runuser unshare curl

# The test's own network and mounts: run again in fresh namespaces.
if [ -z "${TOLMIRA_RESTART_ROAD_NS:-}" ]; then
  export TOLMIRA_RESTART_ROAD_NS=1
  exec unshare --net --mount -- bash "$0" "$@"
fi
ip link set lo up

# The programs are the sanitized build's; their leaks are not this test's
# subject.
export ASAN_OPTIONS=detect_leaks=0

work=$(mktemp -d)
# The share must be reachable by the system's ftp account.
chmod 0755 "$work"
export TOLMIRA_AGENT_NET=10.254.54
server_address=$TOLMIRA_AGENT_NET.1
terminal_ns="rr$$"
mac=0010A4550001
first_address=$TOLMIRA_AGENT_NET.11
moved_address=$TOLMIRA_AGENT_NET.21
disk="$work/TERM1"
mkdir -p "$disk"
agent_pid=""

cleanup() {
  local status=$?
  road_stop_services
  road_end "$agent_pid"
  bash "$repo/scripts/agent-netns.sh" del "$terminal_ns" 2>/dev/null || true
  # The FTP set-up mounted the share's reports folder (in this test's mounts).
  umount "$work/root/shares/MASTER/diagnostics" 2>/dev/null || true
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

fail() { road_fail "$work" "($scenario) $*"; }
await() { road_await "$@"; }

# --- the terminal's network, then the server's root as run.sh prepares it -----
bash "$repo/scripts/agent-netns.sh" add "$terminal_ns" "${first_address##*.}" "$mac" >/dev/null
road_set_up_root "$repo" "$work/root" "$build_dir" >"$work/setup.log" 2>&1 || fail "the root's set-up"
export TOLMIRA_ROOT="$work/root"
database="$TOLMIRA_ROOT/data/tolmira.db"
share="$TOLMIRA_ROOT/shares/MASTER"
# The services write the database meanwhile: a query waits for them.
query() { sqlite3 -cmd ".timeout 10000" "$database" "$1"; }

# The terminal's subnet, which the discovery pass and the searches by MAC
# broadcast to.
query "INSERT INTO SUBNET (SUBNET, SUBNETDS, SUBNETMASK) VALUES ('$TOLMIRA_AGENT_NET.255', 'Agents', '255.255.255.0')"

# --- the terminal and the services ----------------------------------------------
ip netns exec "$terminal_ns" "$bin/tolmira-agent" --port 44955 --mac "$mac" --vendor 17 --os XP --version 3 \
  --root "$disk" --allow-server "$server_address" --name TERM1 >"$work/agent.log" 2>&1 &
agent_pid=$!

road_start_services "$repo" "$bin" "$TOLMIRA_ROOT" "$work/run.log"

# --- the discovery pass finds the terminal ----------------------------------------
query "INSERT INTO RTPEND (CLMACADD, ACTION, ARG1, ARG2) VALUES ('', 'DiscoverClients', '0', '1')"
row_address() { query "SELECT COALESCE(IPADDR, '') FROM CLIENTS WHERE CLMACADD = '$mac'"; }
discovered() { grep -q "Discovery for mac $mac complete" "$work/run.log"; }
await 90 discovered || fail "the discovery pass did not find the terminal"
[ "$(query "SELECT MGMTTYPE FROM CLIENTS WHERE CLMACADD = '$mac'")" = Agent ] && [ "$(row_address)" = "$first_address" ] ||
  fail "the discovery pass did not list the terminal's agent at $first_address"

# --- packages -----------------------------------------------------------------------
# A package NAME whose [Script] holds the lines that follow.
add_package() {
  local name=$1 line
  shift
  {
    printf '[Version]\r\nNUMBER=1\r\nCategory=Applications\r\n[Script]\r\n'
    for line in "$@"; do printf '%s\r\n' "$line"; done
  } >"$share/$name.tsp"
  query "INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SCRIPTFILE) VALUES ('$name', 'Applications', '$name.tsp')"
}

queue_update() { road_queue_update "$database" "$mac" "$1"; }

# Whether the update of package NAME has ended: booked, or left in error.
update_ended() {
  [ "$(query "SELECT COUNT(*) FROM PENDING WHERE CLMACADD = '$mac' AND SWPKGNAM = '$1' AND STATUS <> 'ERROR'")" = 0 ]
}
# Waits for the update of package NAME to end and fails unless it was booked.
expect_booked() {
  await 150 update_ended "$1" || fail "the update of $1 did not end: $(query "SELECT STATUS FROM PENDING")"
  [ "$(query "SELECT COUNT(*) FROM CLSWPKGS WHERE CLMACADD = '$mac' AND SWPKGNAM = '$1'")" = 1 ] ||
    fail "the update of $1 was not booked: $(query "SELECT ERRDESC FROM PENDING WHERE SWPKGNAM = '$1'")"
}

# A value of c:\road.ini on the terminal's disk.
road_value() { sed -n "s/^$1=//p" "$disk/road.ini" 2>/dev/null | tr -d '\r'; }

# The terminal changes its address to $1, as a new lease gives it; the
# server forgets the old link address, as it does once the entry has aged.
move_terminal() {
  ip -n "$terminal_ns" address flush dev eth0
  ip -n "$terminal_ns" address add "$1/24" brd + dev eth0
  ip neigh flush dev tolmira-agents
}

restarts() { grep -c "the terminal restarts" "$work/agent.log" || true; }
ran_once() { grep -q "runs once Holdvane" "$work/agent.log"; }

pause_package() {
  add_package "$1" 'SP "c:\road.ini" "Road" "Before" "1"' 'RB' 'PS "240"' 'SP "c:\road.ini" "Road" "After" "1"'
}

# The end of a paused script: the terminal came back from its restart and
# ran the end-pause program once, the script went on, and the run-once value
# is gone from the terminal's registry.
expect_resumed_after_restart() {
  expect_booked "$1"
  [ "$(road_value Before)" = 1 ] && [ "$(road_value After)" = 1 ] || fail "the script's lines did not all run"
  [ "$(restarts)" = 1 ] || fail "the terminal restarted $(restarts) times"
  [ "$(grep -c "runs once Holdvane" "$work/agent.log")" = 1 ] || fail "the end-pause program did not run once"
  ! TOLMIRA_ROOT="$disk" "$bin/reg" query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\RunOnce' /v Holdvane \
    >/dev/null 2>&1 || fail "the run-once value is still in the terminal's registry"
}

case "$scenario" in
  restart)
    pause_package Restart
    queue_update Restart
    await 90 ran_once || fail "the terminal did not come back from a restart running the end-pause program"
    expect_resumed_after_restart Restart
    [ "$(row_address)" = "$first_address" ] || fail "the terminal's row names $(row_address)"
    ;;
  new-address)
    # The end-pause report is held inside the terminal until it has its new
    # address: its connections to port 44955 of the server are refused.
    ip -n "$terminal_ns" rule add ipproto tcp dport 44955 prohibit
    pause_package Restart
    queue_update Restart
    await 90 ran_once || fail "the terminal did not come back from a restart running the end-pause program"
    move_terminal "$moved_address"
    ip -n "$terminal_ns" rule del ipproto tcp dport 44955 prohibit
    expect_resumed_after_restart Restart
    grep -q "Found Client For Script Processing IP: $first_address" "$work/run.log" ||
      fail "the script did not begin at $first_address"
    [ "$(row_address)" = "$moved_address" ] ||
      fail "the terminal's row names $(row_address), not the address it was found at, $moved_address"
    ;;
  lease-change)
    for name in First Second Third; do add_package "$name" "SP \"c:\\road.ini\" \"Road\" \"$name\" \"1\""; done
    queue_update First
    expect_booked First
    move_terminal "$moved_address"
    queue_update Second
    expect_booked Second
    [ "$(road_value Second)" = 1 ] || fail "the second package did not reach the terminal"
    [ "$(row_address)" = "$moved_address" ] ||
      fail "the terminal's row names $(row_address), not the address it was found at, $moved_address"
    searches=$(grep -c "Client IP changed or client is turned off" "$work/run.log" || true)
    queue_update Third
    expect_booked Third
    [ "$(grep -c "Client IP changed or client is turned off" "$work/run.log")" = "$searches" ] ||
      fail "the third package searched for the terminal again"
    grep -q "Found Client For Script Processing IP: $moved_address" "$work/run.log" ||
      fail "no package ran at $moved_address"
    ;;
esac

# --- Ctrl-C ends the services ------------------------------------------------------
road_stop_services
echo "restart_road_test: $scenario passed"
