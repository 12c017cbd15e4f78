#!/usr/bin/env bash
# The first package with a file on a fresh set-up, with no hand set-up of
# FTP: a root prepared as `scripts/run.sh --setup-only` prepares it
# (scripts/lib/root_setup.sh, and scripts/lib/ftp_server.sh, which fills the
# MASTER row's FTP fields), the services run as run.sh runs them with their
# FTP server (scripts/lib/services_run.sh), a real version-3 tolmira-agent
# stands for the terminal, and a package whose script sends a file (SF) is
# due for it. The file must reach the terminal's disk from the FTP server,
# the update must be booked, and Ctrl-C must stop the services and the FTP
# server.
#
# The server and the terminal each run in a network namespace of the test's
# own (10.9.0.2 and 10.9.0.3, a veth pair between them), so nothing of this
# machine's network changes and the standard ports are free. The programs
# are those of BUILD_DIR.
#
#   ftp_road_test.sh BUILD_DIR
#
# Exits with 77 (skipped), saying why, without root, vsftpd or its ftp
# account, sqlite3, ip or ss.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: ftp_road_test.sh BUILD_DIR" >&2; exit 2; }
repo=$(cd "$(dirname "$0")/../../../.." && pwd)
build_dir=$(cd "$1" && pwd)
bin="$build_dir/bin"

# shellcheck source=testing/road/road_steps.sh
source "$repo/testing/road/road_steps.sh"
road_require ftp_road_test "network namespaces, vsftpd" sqlite3 ip ss setsid runuser

# The programs are the sanitized build's; their leaks are not this test's
# subject.
export ASAN_OPTIONS=detect_leaks=0

server_ns="tolmira-ftp-server-$$"
terminal_ns="tolmira-ftp-terminal-$$"
mac=0010A412ABCD
work=$(mktemp -d)
# The share must be reachable by the system's ftp account.
chmod 0755 "$work"
# The platform root of every program the test runs, as run.sh exports it.
export TOLMIRA_ROOT="$work/root"
root=$TOLMIRA_ROOT
disk="$work/disk"
mkdir -p "$disk"
database="$root/data/tolmira.db"
agent_pid=""

cleanup() {
  local status=$?
  road_stop_services
  road_end "$agent_pid"
  ip netns delete "$server_ns" 2>/dev/null || true
  ip netns delete "$terminal_ns" 2>/dev/null || true
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

fail() { road_fail "$work" "$*"; }
await() { road_await "$@"; }

query() { sqlite3 "$database" "$1"; }

# --- the two machines ----------------------------------------------------------
ip netns add "$server_ns"
ip netns add "$terminal_ns"
ip -n "$server_ns" link set lo up
ip -n "$terminal_ns" link set lo up
ip -n "$server_ns" link add v0 type veth peer name v1 netns "$terminal_ns"
ip -n "$server_ns" addr add 10.9.0.2/24 brd + dev v0
ip -n "$server_ns" link set v0 up
ip -n "$terminal_ns" addr add 10.9.0.3/24 brd + dev v1
ip -n "$terminal_ns" link set v1 up

# --- a fresh set-up, nothing by hand, as run.sh --setup-only makes it ----------
road_set_up_root "$repo" "$root" "$build_dir" ip netns exec "$server_ns" >"$work/setup.log" 2>&1 ||
  fail "the root's set-up"
[ "$(query "SELECT FTPPATH || ' ' || FTPUSR FROM SWREPS WHERE SWREPNAME = 'MASTER'")" = "10.9.0.2 anonymous" ] ||
  fail "the MASTER row does not name this server's FTP server"

# --- the package and the terminal ---------------------------------------------
share="$root/shares/MASTER"
mkdir -p "$share/Pkg1"
echo "from the repository" >"$share/Pkg1/hello.txt"
printf '[Version]\r\nNUMBER=1\r\nCategory=Applications\r\n[Script]\r\nSF "Pkg1\\hello.txt" "c:\\hello.txt"\r\n' \
  >"$share/Pkg1.tsp"
query "INSERT INTO CLIENTS (CLMACADD, IPADDR, MGMTTYPE) VALUES ('$mac', '10.9.0.3', 'Agent');
       INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SCRIPTFILE) VALUES ('Pkg1', 'Applications', 'Pkg1.tsp');"
road_queue_update "$database" "$mac" Pkg1

ip netns exec "$terminal_ns" "$bin/tolmira-agent" --port 44955 --mac "$mac" --vendor 17 --os XP --version 3 \
  --root "$disk" --allow-server 10.9.0.2 >"$work/agent.log" 2>&1 &
agent_pid=$!

# --- the services, as run.sh runs them -----------------------------------------
road_start_services "$repo" "$bin" "$root" "$work/run.log" ip netns exec "$server_ns"

file_arrived() { [ "$(cat "$disk/hello.txt" 2>/dev/null)" = "from the repository" ]; }
booked() {
  [ "$(query "SELECT (SELECT COUNT(*) FROM PENDING WHERE CLMACADD = '$mac') || ' ' ||
                     (SELECT COUNT(*) FROM CLSWPKGS WHERE CLMACADD = '$mac' AND SWPKGNAM = 'Pkg1')")" = "0 1" ]
}
ftp_listening() { ip netns exec "$server_ns" ss -Hltn 'sport = :21' | grep -q .; }

await 30 ftp_listening || fail "the FTP server did not start with the services"
await 90 file_arrived || fail "the file did not reach the terminal: $(query "SELECT STATUS, ERRDESC FROM PENDING")"
await 30 booked || fail "the update was not booked"
grep -q "RETR\|OK DOWNLOAD" "$root/ftp/vsftpd.log" || fail "the file did not come from the FTP server"

# --- Ctrl-C ends the services and the FTP server --------------------------------
road_stop_services
! ftp_listening || fail "the FTP server outlived the services"
echo "ftp_road_test: passed (the file came by FTP, the update is booked, Ctrl-C stopped everything)"
