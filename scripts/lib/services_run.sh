# shellcheck shell=bash
# The services as scripts/run.sh runs them: as root the FTP server
# (scripts/lib/ftp_server.sh, which the caller sources), with MGT Hovlet,
# and the service host, all in the background of the calling shell, which
# stops them all (SIGTERM, then waits) when one ends, on Ctrl-C and on
# SIGTERM. The road tests run the services through it too, so that they stop
# what run.sh stops.
#
#   tolmira_run_services BIN ROOT FTP MGT
#       BIN   the folder of the programs
#       ROOT  the platform root prepared by tolmira_root_setup
#       FTP   true or false: run the FTP server of the root
#       MGT   true or false: run Hovlet
#   Ends the calling shell with the status of the first program that ended
#   (130 on Ctrl-C, 143 on SIGTERM).

tolmira_run_services() {
  local bin=$1 root=$2 ftp=$3 mgt=$4
  # Without a display the host's window is drawn offscreen.
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
  fi
  _tolmira_children=()
  trap _tolmira_stop_children EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  if $ftp; then
    tolmira_ftp_start "$root"
    # shellcheck disable=SC2154  # set by tolmira_ftp_start
    _tolmira_children+=("$tolmira_ftp_pid")
  fi
  if $mgt; then
    # Traps come to UDP 162, which needs root; a run without it listens on a
    # port of its own.
    if [ "$(id -u)" -ne 0 ]; then
      export TOLMIRA_SNMP_TRAP_PORT=${TOLMIRA_SNMP_TRAP_PORT:-10162}
      echo "Hovlet listens for traps on UDP $TOLMIRA_SNMP_TRAP_PORT (162 needs root)."
    fi
    "$bin/Hovlet" -debug &
    _tolmira_children+=($!)
  fi
  echo "Running the services; their log lines follow. Ctrl-C stops them."
  "$bin/tolmira_services" &
  _tolmira_children+=($!)
  local status=0
  wait -n "${_tolmira_children[@]}" || status=$?
  exit "$status"
}

_tolmira_stop_children() {
  [ ${#_tolmira_children[@]} -gt 0 ] || return 0
  kill -TERM "${_tolmira_children[@]}" 2>/dev/null || true
  wait "${_tolmira_children[@]}" 2>/dev/null || true
}
