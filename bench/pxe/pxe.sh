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
# "2000 4000 8000 12000 16000 24000 32000 48000 64000 96000 128000"
# DISCOVERs/s), BENCH_PXE_SECONDS (30) seconds each, BENCH_PAIRS (3) runs of
# each server, alternating; the ladder goes on until every server dropped
# more than a fifth at a rate (both have fallen). A discovery counts only
# when its first reply came within a second. Each server's ceiling is the
# highest rate it answered within a second on the ladder; each server is then
# offered BENCH_PXE_OVERLOAD ("2 4") times its own ceiling, to show what it
# answers past it. Each run gives the answered rate, the share dropped,
# reply-time percentiles, the server's CPU seconds over the run (and, for
# ours on PostgreSQL, the database cluster's beside it) and the machine's
# load average when the run began; pxe_report.py prints the figures.
#
# BENCH_PXE_CPUS (say "2,3") limits both servers, and the PostgreSQL cluster
# ours uses, to those cores (taskset); BENCH_PXE_LOAD_CPUS does the same for
# the load generator. The benchmark's PostgreSQL is lib/postgresql.sh's, with
# its settings: nothing here changes them.
#
# BENCH_QUICK=1 is a trial run: 500 clients, 2,000 and 8,000/s, 5 s, one
# pair, no overload runs. BENCH_PXE_OURS names another build's
# tolmira-bench-pxe-proxy in place of this one; BENCH_PXE_BEFORE names one
# that runs beside it, alternating, as "before" (to measure a change: put it
# in build-release/bin/ for its libraries).
# Sourced by run.sh with $release (the release build) and $work (a scratch
# folder).
if [ -n "${BENCH_QUICK:-}" ]; then
  pxe_fleets=(500) pxe_rates=(2000 8000) pxe_seconds=5 pxe_pairs=1 pxe_overload=()
else
  read -r -a pxe_fleets <<<"${BENCH_PXE_FLEETS:-500 5000 50000}"
  read -r -a pxe_rates <<<"${BENCH_PXE_RATES:-2000 4000 8000 12000 16000 24000 32000 48000 64000 96000 128000}"
  read -r -a pxe_overload <<<"${BENCH_PXE_OVERLOAD-2 4}"
  pxe_seconds=${BENCH_PXE_SECONDS:-30}
  pxe_pairs=${BENCH_PAIRS:-3}
fi
read -r -a pxe_engines <<<"${BENCH_PXE_ENGINES:-sqlite postgresql}"
pxe_cpus=${BENCH_PXE_CPUS:-}
pxe_load_cpus=${BENCH_PXE_LOAD_CPUS:-}
pxe_before=${BENCH_PXE_BEFORE:-}
# The fleet, its databases, pxe_ours and the servers' cores.
source bench/lib/pxe_fleet.sh

# Runs the load at a rate against the server process $1 (started by the
# caller) and prints the load's line followed by the server's CPU seconds
# over the run and the load average when it began. The reply times of the
# clients with an image boot (those of pxe_boot_rows: 5, 15, 25 ...) and of
# the others apart go to $work/pxe.split.
pxe_measure() {
  local pid=$1 rate=$2 before after line load
  local generator=("$release/bin/tolmira-pxe-load")
  if [ -n "$pxe_load_cpus" ]; then generator=(taskset -c "$pxe_load_cpus" "${generator[@]}"); fi
  load=$(cut -d' ' -f1 /proc/loadavg)
  before=$(pxe_cpu_seconds "$pid")
  line=$(in_client "${generator[@]}" "$bench_server_ip" "$rate" "$pxe_seconds" "$pxe_clients" 5 10 \
    2>"$work/pxe.split")
  after=$(pxe_cpu_seconds "$pid")
  echo "$line $(python3 -c "print(f'{$after - $before:.2f}')") $load"
}

# Each run prints its figures once the server has ended, since the next
# server starts as soon as the line is read: the load's line, the server's
# CPU seconds, the load average and the database cluster's CPU seconds (0
# without one).
pxe_run_ours() {
  local engine=$1 rate=$2 program=$3 out=$work/ours.out result postmaster="" before=0 after=0
  "pxe_use_$engine"
  rm -rf "$work/root/drives/c/repo" && mkdir -p "$work/root/drives/c/repo/pxelogs"
  if [ "$engine" = postgresql ]; then
    postmaster=$(pxe_postmaster)
    before=$(pxe_cpu_seconds "$postmaster" tree)
  fi
  TOLMIRA_ROOT=$work/root pxe_in_server "$program" "$work/db.ini" "$bench_server_ip" "${pxe_login[@]}" \
    >"$out" 2>&1 &
  local pid=$!
  for _ in $(seq 300); do grep -q listening "$out" && break; sleep 0.1; done
  result=$(pxe_measure "$pid" "$rate")
  kill -TERM "$pid"
  wait "$pid" || true
  if [ -n "$postmaster" ]; then
    # The proxy's sessions end with it; their time joins the postmaster's.
    sleep 0.5
    after=$(pxe_cpu_seconds "$postmaster" tree)
  fi
  echo "$result $(python3 -c "print(f'{$after - $before:.2f}')")"
}

pxe_run_peer() {
  local rate=$1 result
  pxe_in_server dnsmasq --no-daemon --conf-file=/dev/null --port=0 --interface=bsrv0 --bind-interfaces \
    --dhcp-range=10.99.0.0,proxy --pxe-service=x86PC,"Boot from local disk",0 --leasefile-ro \
    --quiet-dhcp --pid-file="$work/dnsmasq.pid" --log-facility="$work/dnsmasq.log" >"$work/dnsmasq.out" 2>&1 &
  local pid=$!
  sleep 0.5
  result=$(pxe_measure "$pid" "$rate")
  kill -TERM "$pid"
  wait "$pid" || true
  echo "$result 0"
}

# Runs one server ("dnsmasq", or ours or the build before on an engine:
# "ours:sqlite", "before:postgresql") at a rate and appends its line to the
# results file $3 with the prefix $4, and a line "split" with the reply
# times of the image boots and of the others apart.
pxe_run() {
  local server=$1 rate=$2 results=$3 prefix=$4 name
  case $server in
    dnsmasq) name="dnsmasq -"; echo "$name $prefix $(pxe_run_peer "$rate")" >>"$results" ;;
    ours:*) name="ours ${server#*:}"; echo "$name $prefix $(pxe_run_ours "${server#*:}" "$rate" "$pxe_ours")" >>"$results" ;;
    before:*) name="before ${server#*:}"; echo "$name $prefix $(pxe_run_ours "${server#*:}" "$rate" "$pxe_before")" >>"$results" ;;
  esac
  echo "split $name $prefix $(tr -d ';:a-z' <"$work/pxe.split")" >>"$results"
}

bench_pxe() {
  mkdir -p "$work/root"
  # Both servers answer to the limited broadcast address.
  ip -n "$bench_server_ns" route add default dev bsrv0
  if [[ " ${pxe_engines[*]} " == *" postgresql "* ]]; then
    bench_postgresql_start tolbench
    pxe_pin_cluster
  fi
  local results=$work/pxe.results fleet server rate i times ceiling servers=(dnsmasq) engine
  for engine in "${pxe_engines[@]}"; do
    servers+=("ours:$engine")
    if [ -n "$pxe_before" ]; then servers+=("before:$engine"); fi
  done
  : >"$results"
  echo "PXE proxy: ${pxe_seconds} s a run, $pxe_pairs run(s) of each server per rate; load generator:" \
    "tolmira-pxe-load (answers within 1 s of their DISCOVER)${pxe_load_cpus:+ on cores $pxe_load_cpus};" \
    "servers on ${pxe_cpus:+cores $pxe_cpus of }$(nproc) cores"
  for fleet in "${pxe_fleets[@]}"; do
    pxe_clients=$fleet
    for engine in "${pxe_engines[@]}"; do "pxe_database_$engine"; done
    for rate in "${pxe_rates[@]}"; do
      for ((i = 0; i < pxe_pairs; i++)); do
        for server in "${servers[@]}"; do pxe_run "$server" "$rate" "$results" "ladder $fleet $rate"; done
      done
      # Past every server's ceiling: the next rates tell nothing new.
      if python3 bench/pxe/pxe_report.py --past "$fleet" "$rate" <"$results"; then break; fi
    done
    for times in "${pxe_overload[@]}"; do
      for server in "${servers[@]}"; do
        ceiling=$(python3 bench/pxe/pxe_report.py --ceiling "$fleet" "$server" <"$results")
        rate=$((ceiling * times))
        for ((i = 0; i < pxe_pairs; i++)); do
          pxe_run "$server" "$rate" "$results" "past$times $fleet $rate"
        done
      done
    done
  done
  python3 bench/pxe/pxe_report.py --seconds "$pxe_seconds" <"$results"
  bench_postgresql_stop
}
