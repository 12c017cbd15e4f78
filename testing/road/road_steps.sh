# shellcheck shell=bash
# Steps that the road tests of the services share, sourced by them: a root
# set up as `scripts/run.sh --setup-only` sets it up, with its FTP server
# (scripts/lib/root_setup.sh, scripts/lib/ftp_server.sh); the services run
# as run.sh runs them (scripts/lib/services_run.sh), in a session of their
# own so that a test can press Ctrl-C for them; an update due in the
# database; waits and failures. A LAUNCHER is the words that go before a
# program (`ip netns exec NAME` for a server in a network namespace), none
# for this one.
#
#   road_require NAME WHY PROGRAM...
#                                   exits with 77 (skipped), saying why as the
#       test NAME, without root (needed for WHY), vsftpd or its ftp account,
#       or one of the PROGRAMs
#   road_await LIMIT COMMAND...     runs COMMAND every tenth of a second until
#       it holds, for at most LIMIT seconds: a guard against a hang, far above
#       the usual few seconds
#   road_fail WORK MESSAGE          says MESSAGE and the ends of the logs
#       setup.log, run.log and agent.log of WORK; exits with 1
#   road_set_up_root REPO ROOT BUILD_DIR [LAUNCHER...]
#                                   the root ROOT with its FTP server
#   road_start_services REPO BIN ROOT LOG [LAUNCHER...]
#                                   the services and their FTP server, their
#       output in LOG; road_services_pid is the session's leader
#   road_stop_services              Ctrl-C for the services, and waits for them
#   road_end PID                    SIGTERM for a program the test started in
#       the background (none when PID is empty), and waits for it
#   road_queue_update DATABASE MAC PACKAGE
#                                   a SCHEDULED update of PACKAGE for MAC that
#       was due a minute ago

road_require() {
  local name=$1 why=$2 program reason=""
  shift 2
  if [ "$(id -u)" -ne 0 ]; then
    reason="needs root ($why)"
  elif [ ! -x /usr/sbin/vsftpd ]; then
    reason="no vsftpd (scripts/install-deps.sh installs it)"
  elif ! id ftp >/dev/null 2>&1; then
    reason="no ftp account for vsftpd's anonymous sessions"
  else
    for program in "$@"; do
      command -v "$program" >/dev/null || { reason="no $program (scripts/install-deps.sh installs it)"; break; }
    done
  fi
  [ -z "$reason" ] && return 0
  echo "$name: skipped: $reason"
  exit 77
}

road_await() {
  local limit=$1 end
  shift
  end=$((SECONDS + limit))
  while ((SECONDS < end)); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

road_fail() {
  local work=$1 log
  shift
  echo "FAILED: $*" >&2
  for log in setup run agent; do
    [ -f "$work/$log.log" ] || continue
    echo "--- $log.log" >&2
    tail -n 60 "$work/$log.log" >&2
  done
  exit 1
}

road_set_up_root() {
  local repo=$1 root=$2 build_dir=$3
  shift 3
  # shellcheck disable=SC2016  # expanded by the inner shell
  "$@" bash -c '
    set -euo pipefail
    source "$1/scripts/lib/root_setup.sh"
    source "$1/scripts/lib/ftp_server.sh"
    tolmira_root_setup "$2" "$3" false false
    tolmira_ftp_setup "$TOLMIRA_ROOT" "$tolmira_root_master_share" "$tolmira_root_database" "$tolmira_root_swrep_ini"
  ' setup "$repo" "$root" "$build_dir"
}

road_start_services() {
  local repo=$1 bin=$2 root=$3 log=$4
  shift 4
  # shellcheck disable=SC2016  # expanded by the inner shell
  setsid "$@" bash -c '
    source "$1/scripts/lib/ftp_server.sh"
    source "$1/scripts/lib/services_run.sh"
    tolmira_run_services "$2" "$3" true false
  ' services "$repo" "$bin" "$root" >"$log" 2>&1 &
  road_services_pid=$!
}

road_stop_services() {
  [ -n "${road_services_pid:-}" ] || return 0
  if kill -0 "$road_services_pid" 2>/dev/null; then
    kill -INT -- "-$road_services_pid" 2>/dev/null || true
    wait "$road_services_pid" 2>/dev/null || true
  fi
  road_services_pid=""
}

road_end() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

road_queue_update() {
  local database=$1 mac=$2 package=$3
  sqlite3 -cmd ".timeout 10000" "$database" \
    "INSERT INTO PENDING (CLMACADD, SWPKGNAM, \"ORDER\", UPDTYPE, SCHDATETIME, CRTDATETIME, CRTUSER, STATUS,
                          TIMESTRIED, MAXPOST)
     VALUES ('$mac', '$package', 1, 'SCHEDULED', datetime('now', 'localtime', '-1 minutes'),
             datetime('now', 'localtime', '-2 minutes'), 'admin', 'PENDING', 0, 2)"
}
