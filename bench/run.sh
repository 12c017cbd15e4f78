#!/usr/bin/env bash
# Runs the benchmarks against the servers users would pick instead, on the
# release build, each server in a network namespace of its own:
#
#   bench/run.sh [NAME]      NAME: pxe, tftp, tftp-hostile, storm, trap, dbserver (all when none is named)
#
# Needs root (network namespaces) and the peers from Debian's packages
# (dnsmasq-base, sqlite3, tftpd-hpa, atftp, curl, snmptrapd). Prints one line per figure:
#   NAME: ours X, peer Y, ratio Z (min–max)
set -euo pipefail
cd "$(dirname "$0")/.."
bench_names=(pxe tftp tftp-hostile storm trap dbserver)
selected=("${@:-${bench_names[@]}}")

# The programs each benchmark runs.
declare -A bench_programs=(
  [pxe]="tolmira-pxe-load tolmira-bench-pxe-proxy"
  [tftp]="tolmira-bench-tftp tolmira-udp-stream tolmira-tftp-window-read"
  [tftp-hostile]="tolmira-bench-tftp tolmira-tftp-crowd"
  [storm]="tolmira-storm-terminals tolmira-bench-pxe-proxy tolmira-bench-tftp"
  [trap]="tolmira-trap-load tolmira-bench-trap-service tolmira-bench-trap-silent termsim"
  [dbserver]="tolmira-bench-client-list tolmira-bench-odbc-client-list tolmira-bench-distribution tolmira-bench-writers Gorvantrel regsvr"
)
# The release preset of scripts/build.sh; only the programs of the benchmarks
# named are built.
release=$PWD/build-release
targets=()
for name in "${selected[@]}"; do
  [ -n "${bench_programs[$name]:-}" ] || { echo "unknown benchmark: $name (one of: ${bench_names[*]})" >&2; exit 2; }
  read -r -a programs <<<"${bench_programs[$name]}"
  targets+=("${programs[@]}")
done
[ -f "$release/build.ninja" ] || cmake --preset release -B "$release" >/dev/null
cmake --build "$release" -j "${TOLMIRA_JOBS:-2}" --target "${targets[@]}" >/dev/null

source bench/lib/netns.sh
source bench/lib/report.sh
source bench/lib/postgresql.sh
work=$(mktemp -d)
cleanup() {
  # A benchmark that started a database cluster or simulated terminals stops them.
  bench_postgresql_stop
  if declare -F trap_cleanup >/dev/null; then trap_cleanup; fi
  bench_netns_down
  rm -rf "$work"
}
trap cleanup EXIT

for name in "${selected[@]}"; do
  case $name in
    pxe) source bench/pxe/pxe.sh ;;
    tftp) source bench/tftp/tftp.sh ;;
    tftp-hostile) source bench/tftp/tftp_hostile.sh ;;
    storm) source bench/storm/storm.sh ;;
    trap) source bench/trap/trap.sh ;;
    dbserver) source bench/dbserver/dbserver.sh ;;
    *) echo "unknown benchmark: $name (one of: ${bench_names[*]})" >&2; exit 2 ;;
  esac
  bench_netns_up
  "bench_${name//-/_}"
  bench_netns_down
done
