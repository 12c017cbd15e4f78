# The PXE proxy benchmark: ours (on SQLite and on PostgreSQL) against dnsmasq
# in proxy mode (one pxe-service, no database), each in the server
# namespace, the load generator (pxe_load.cpp) in the client namespace.
#
# For each fleet size (BENCH_PXE_FLEETS, "500 5000 50000"): that many known
# clients, each with two pending script updates (one client in ten with an
# update in error), and one client in ten with an image boot to take: a BOOT
# row (half of them) or a LOGIN row, which the proxy reads, writes and audits
# as a terminal boots. Those rows and the status files they leave are made
# anew before each of our runs. Then a ladder of rates (BENCH_PXE_RATES,
# "2000 4000 6000 8000 10000 12000" DISCOVERs/s), BENCH_PXE_SECONDS (30)
# seconds each, BENCH_PAIRS (3) runs of each server, alternating; the ladder
# ends after the first rate at which every server dropped more than a fifth.
# A discovery counts only when its first reply came within a second. Each
# run gives the answered rate, the share dropped, reply-time percentiles and
# the server's CPU seconds over the run; pxe_report.py prints the figures
# and each server's ceiling (the highest answered rate on the ladder).
#
# BENCH_QUICK=1 is a trial run: 500 clients, 2,000 and 8,000/s, 5 s, one
# pair. BENCH_PXE_OURS names another build's tolmira-bench-pxe-proxy (to
# measure before a change; put it in build-release/bin/ for its libraries).
# Sourced by run.sh with $release (the release build) and $work (a scratch
# folder).
if [ -n "${BENCH_QUICK:-}" ]; then
  pxe_fleets=(500) pxe_rates=(2000 8000) pxe_seconds=5 pxe_pairs=1
else
  read -r -a pxe_fleets <<<"${BENCH_PXE_FLEETS:-500 5000 50000}"
  read -r -a pxe_rates <<<"${BENCH_PXE_RATES:-2000 4000 6000 8000 10000 12000}"
  pxe_seconds=${BENCH_PXE_SECONDS:-30}
  pxe_pairs=${BENCH_PAIRS:-3}
fi
read -r -a pxe_engines <<<"${BENCH_PXE_ENGINES:-sqlite postgresql}"
source bench/lib/pxe_fleet.sh

# The CPU seconds (user and system) that process $1 has used so far.
pxe_cpu_seconds() {
  awk -v tick="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / tick }' "/proc/$1/stat"
}

# Runs the load at a rate against the server process $1 (started by the
# caller) and prints the load's line followed by the server's CPU seconds
# over the run.
pxe_measure() {
  local pid=$1 rate=$2 before after line
  before=$(pxe_cpu_seconds "$pid")
  line=$(in_client "$release/bin/tolmira-pxe-load" "$bench_server_ip" "$rate" "$pxe_seconds" "$pxe_clients")
  after=$(pxe_cpu_seconds "$pid")
  echo "$line $(python3 -c "print(f'{$after - $before:.2f}')")"
}

# Each run prints its figures once the server has ended, since the next
# server starts as soon as the line is read.
pxe_run_ours() {
  local engine=$1 rate=$2 result
  pxe_start_ours "$engine"
  result=$(pxe_measure "$pxe_server" "$rate")
  pxe_stop "$pxe_server"
  echo "$result"
}

pxe_run_peer() {
  local rate=$1 result
  pxe_start_dnsmasq --pxe-service=x86PC,"Boot from local disk",0
  result=$(pxe_measure "$pxe_server" "$rate")
  pxe_stop "$pxe_server"
  echo "$result"
}

bench_pxe() {
  mkdir -p "$work/root"
  # Both servers answer to the limited broadcast address.
  ip -n "$bench_server_ns" route add default dev bsrv0
  if [[ " ${pxe_engines[*]} " == *" postgresql "* ]]; then bench_postgresql_start tolbench; fi
  local results=$work/pxe.results fleet engine rate i line
  : >"$results"
  echo "PXE proxy: ${pxe_seconds} s a run, $pxe_pairs run(s) of each server per rate; load: tolmira-pxe-load" \
    "(answers within 1 s of their DISCOVER)"
  for fleet in "${pxe_fleets[@]}"; do
    pxe_clients=$fleet
    for engine in "${pxe_engines[@]}"; do "pxe_database_$engine"; done
    for rate in "${pxe_rates[@]}"; do
      for ((i = 0; i < pxe_pairs; i++)); do
        line=$(pxe_run_peer "$rate")
        echo "dnsmasq - $fleet $rate $line" >>"$results"
        for engine in "${pxe_engines[@]}"; do
          line=$(pxe_run_ours "$engine" "$rate")
          echo "ours $engine $fleet $rate $line" >>"$results"
        done
      done
      # Past every server's ceiling: the next rates tell nothing new.
      if python3 bench/pxe/pxe_report.py --past "$fleet" "$rate" <"$results"; then break; fi
    done
  done
  python3 bench/pxe/pxe_report.py <"$results"
  bench_postgresql_stop
}
