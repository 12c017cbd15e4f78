#!/usr/bin/env bash
# The first package with a file on a fresh set-up, with no hand set-up of
# FTP: `scripts/run.sh --setup-only` prepares a fresh root (and fills the
# MASTER row's FTP fields), `scripts/run.sh` runs the services with their FTP
# server, a real version-3 tolmira-agent stands for the terminal, and a
# package whose script sends a file (SF) is due for it. The file must reach
# the terminal's disk, the update must be booked, and Ctrl-C must stop the
# services and the FTP server.
#
# The server and the terminal each run in a network namespace of the test's
# own (10.9.0.2 and 10.9.0.3, a veth pair between them), so nothing of this
# machine's network changes and the standard ports are free. Needs root.
# It builds the release preset as run.sh does; it is not part of CTest.
#
#   scripts/tests/ftp_road_test.sh
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
[ "$(id -u)" -eq 0 ] || { echo "ftp_road_test.sh: needs root (network namespaces, vsftpd)" >&2; exit 1; }

server_ns="tolmira-ftp-server-$$"
terminal_ns="tolmira-ftp-terminal-$$"
mac=0010A412ABCD
work=$(mktemp -d)
# The share must be reachable by the system's ftp account.
chmod 0755 "$work"
export TOLMIRA_ROOT="$work/root"
disk="$work/disk"
mkdir -p "$disk"
database="$TOLMIRA_ROOT/data/tolmira.db"
run_pid=""
agent_pid=""

cleanup() {
  if [ -n "$run_pid" ] && kill -0 "$run_pid" 2>/dev/null; then
    kill -INT -- "-$run_pid" 2>/dev/null || true
    wait "$run_pid" 2>/dev/null || true
  fi
  if [ -n "$agent_pid" ]; then
    kill "$agent_pid" 2>/dev/null || true
    wait "$agent_pid" 2>/dev/null || true
  fi
  ip netns delete "$server_ns" 2>/dev/null || true
  ip netns delete "$terminal_ns" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  [ -f "$work/run.log" ] && tail -n 40 "$work/run.log" >&2
  exit 1
}

# Waits up to $1 seconds, looking every second, until the command holds.
await() {
  local limit=$1
  shift
  for ((second = 0; second < limit; second++)); do
    "$@" && return 0
    sleep 1
  done
  "$@"
}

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

# --- a fresh set-up, nothing by hand ------------------------------------------
ip netns exec "$server_ns" bash scripts/run.sh --setup-only >"$work/setup.log" 2>&1 ||
  { cat "$work/setup.log" >&2; fail "run.sh --setup-only"; }
[ "$(query "SELECT FTPPATH || ' ' || FTPUSR FROM SWREPS WHERE SWREPNAME = 'MASTER'")" = "10.9.0.2 anonymous" ] ||
  fail "the MASTER row does not name this server's FTP server"
source scripts/lib/build_dir.sh
bin="$(tolmira_build_dir release)/bin"

# --- the package and the terminal ---------------------------------------------
share="$TOLMIRA_ROOT/shares/MASTER"
mkdir -p "$share/Pkg1"
echo "from the repository" >"$share/Pkg1/hello.txt"
printf '[Version]\r\nNUMBER=1\r\nCategory=Applications\r\n[Script]\r\nSF "Pkg1\\hello.txt" "c:\\hello.txt"\r\n' \
  >"$share/Pkg1.tsp"
query "INSERT INTO CLIENTS (CLMACADD, IPADDR, MGMTTYPE) VALUES ('$mac', '10.9.0.3', 'Agent');
       INSERT INTO SWPKGS (SWPKGNAM, SWPKGCAT, SCRIPTFILE) VALUES ('Pkg1', 'Applications', 'Pkg1.tsp');
       INSERT INTO PENDING (CLMACADD, SWPKGNAM, \"ORDER\", UPDTYPE, SCHDATETIME, CRTDATETIME, CRTUSER, STATUS,
                            TIMESTRIED, MAXPOST)
       VALUES ('$mac', 'Pkg1', 1, 'SCHEDULED', datetime('now', 'localtime', '-1 minutes'),
               datetime('now', 'localtime', '-2 minutes'), 'admin', 'PENDING', 0, 2);"

ip netns exec "$terminal_ns" "$bin/tolmira-agent" --port 44955 --mac "$mac" --vendor 17 --os XP --version 3 \
  --root "$disk" --allow-server 10.9.0.2 >"$work/agent.log" 2>&1 &
agent_pid=$!

# --- the services, as an administrator starts them -----------------------------
# A session of its own, so that the test can press Ctrl-C for it.
setsid ip netns exec "$server_ns" bash scripts/run.sh >"$work/run.log" 2>&1 &
run_pid=$!

file_arrived() { [ "$(cat "$disk/hello.txt" 2>/dev/null)" = "from the repository" ]; }
booked() {
  [ "$(query "SELECT (SELECT COUNT(*) FROM PENDING WHERE CLMACADD = '$mac') || ' ' ||
                     (SELECT COUNT(*) FROM CLSWPKGS WHERE CLMACADD = '$mac' AND SWPKGNAM = 'Pkg1')")" = "0 1" ]
}
ftp_listening() { ip netns exec "$server_ns" ss -Hltn 'sport = :21' | grep -q .; }

await 600 ftp_listening || fail "the FTP server did not start with the services"
await 120 file_arrived || fail "the file did not reach the terminal: $(query "SELECT STATUS, ERRDESC FROM PENDING")"
await 60 booked || fail "the update was not booked"
grep -q "RETR\|OK DOWNLOAD" "$TOLMIRA_ROOT/ftp/vsftpd.log" || fail "the file did not come from the FTP server"

# --- Ctrl-C ends the services and the FTP server --------------------------------
kill -INT -- "-$run_pid"
wait "$run_pid" || true
run_pid=""
ftp_listening && fail "the FTP server outlived the services"
echo "ftp_road_test.sh: passed (the file came by FTP, the update is booked, Ctrl-C stopped everything)"
