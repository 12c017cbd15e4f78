# The storm after a power cut: every terminal of a fleet boots at once.
# tolmira-storm-terminals (storm_terminals.cpp) in the client namespace plays
# the terminals: each sends its PXE DHCPDISCOVER within the first
# BENCH_STORM_SPREAD (10) seconds, again after 4, 8 and 16 s while
# unanswered, and boots as its offer says: from its disk, or (the one client
# in ten with an image boot) by reading its boot file by TFTP, a file of
# BENCH_STORM_FILE_KIB (1,440, a boot floppy's) KiB, once, as its firmware
# reads it (a read refused with an error is a failed boot). For each fleet
# (BENCH_STORM_FLEETS, "1000 5000 20000", prepared as the PXE benchmark
# prepares it: lib/pxe_fleet.sh) it sets ours, our proxy on each engine
# (BENCH_STORM_ENGINES, "sqlite postgresql") with our TFTP server, each
# program as the benchmark runs it alone, against dnsmasq in proxy mode
# (configured as the PXE benchmark configures it, with the image boot's
# service for the same clients, tagged in a hosts file) with tftpd-hpa,
# BENCH_PAIRS (3) runs of each, alternating. A run ends when every terminal
# has booted, failed or given up, or BENCH_STORM_LIMIT (180) seconds after
# the power came back. storm_report.py prints the figures. The servers (and
# the PostgreSQL cluster) run on the cores BENCH_STORM_CPUS (the last two),
# the terminals' program on BENCH_STORM_LOAD_CPUS (the others), with
# taskset. BENCH_TFTP_OURS names another build's tolmira-bench-tftp,
# BENCH_PXE_OURS its proxy. Sourced by run.sh with $release and $work.
read -r -a storm_fleets <<<"${BENCH_STORM_FLEETS:-1000 5000 20000}"
read -r -a storm_engines <<<"${BENCH_STORM_ENGINES:-sqlite postgresql}"
storm_pairs=${BENCH_PAIRS:-3}
storm_spread=${BENCH_STORM_SPREAD:-10}
storm_limit=${BENCH_STORM_LIMIT:-180}
storm_file_bytes=$((${BENCH_STORM_FILE_KIB:-1440} * 1024))
storm_tftp=${BENCH_TFTP_OURS:-$release/bin/tolmira-bench-tftp}
storm_cpus=${BENCH_STORM_CPUS:-$(($(nproc) - 2)),$(($(nproc) - 1))}
storm_load_cpus=${BENCH_STORM_LOAD_CPUS:-0-$(($(nproc) - 3))}
# The terminals' addresses, from which they read their files: a block that
# the client namespace takes as its own and the server namespace routes to it.
storm_terminal_block=10.100.0.0/16
storm_first_terminal=10.100.1.0
pxe_cpus=$storm_cpus
source bench/lib/pxe_fleet.sh
cmake --build "$release" -j "${TOLMIRA_JOBS:-2}" --target tolmira-storm-terminals >/dev/null

# The boot file that both sides name: our proxy answers a client's image boot
# with its boot name "tolmira" and the layer asked, 0.
storm_root() {
  mkdir -p "$work/storm"
  chmod 755 "$work" "$work/storm"
  head -c "$storm_file_bytes" /dev/urandom >"$work/storm/tolmira.0"
  chmod 644 "$work/storm/tolmira.0"
}

# Runs the terminals against the PXE server $1 and the TFTP server $2
# (process ids) and prints their line, the servers' CPU seconds over it and
# the machine's load average when it began. The CPU is perf's task clock of
# both servers' threads and of every process they start meanwhile, since
# tftpd-hpa's processes, one per read, are never waited for (it ignores
# SIGCHLD), so their time joins no parent's.
storm_measure() {
  local line load perf
  load=$(cut -d' ' -f1 /proc/loadavg)
  perf stat -e task-clock -x, -o "$work/storm.cpu" -p "$1,$2" &
  perf=$!
  line=$(in_client taskset -c "$storm_load_cpus" "$release/bin/tolmira-storm-terminals" "$bench_server_ip" \
    "$pxe_clients" "$storm_spread" "$storm_limit" "$storm_first_terminal" "$storm_file_bytes")
  kill -INT "$perf"
  wait "$perf" || true
  echo "$line cpu=$(awk -F, '$3 == "task-clock" { printf "%.2f", $1 / 1000 }' "$work/storm.cpu") load=$load"
}

# Our servers' run; on PostgreSQL the line also gives the cluster's CPU
# seconds over it (cluster_cpu).
storm_run_ours() {
  local engine=$1 tftp line postmaster="" before=0 after=0
  if [ "$engine" = postgresql ]; then
    postmaster=$(pxe_postmaster)
    before=$(pxe_cpu_seconds "$postmaster" tree)
  fi
  pxe_start_ours "$engine"
  pxe_in_server "$storm_tftp" "$work/storm" >"$work/storm-tftp.out" 2>&1 &
  tftp=$!
  for _ in $(seq 100); do grep -q listening "$work/storm-tftp.out" && break; sleep 0.1; done
  line=$(storm_measure "$pxe_server" "$tftp")
  pxe_stop "$tftp"
  pxe_stop "$pxe_server"
  if [ -n "$postmaster" ]; then
    # The proxy's sessions end with it; their time joins the postmaster's.
    sleep 0.5
    after=$(pxe_cpu_seconds "$postmaster" tree)
  fi
  echo "$line cluster_cpu=$(python3 -c "print(f'{$after - $before:.2f}')")"
}

storm_run_peer() {
  local tftp line
  pxe_image_hosts >"$work/storm-hosts"
  pxe_start_dnsmasq --dhcp-hostsfile="$work/storm-hosts" --pxe-service=tag:image,x86PC,"Tolmira PXE",tolmira \
    --pxe-service=tag:!image,x86PC,"Boot from local disk",0
  pxe_in_server /usr/sbin/in.tftpd --foreground --listen --address "$bench_server_ip:69" \
    --secure "$work/storm" >"$work/storm-tftp.out" 2>&1 &
  tftp=$!
  sleep 0.3
  line=$(storm_measure "$pxe_server" "$tftp")
  pxe_stop "$tftp"
  pxe_stop "$pxe_server"
  echo "$line"
}

bench_storm() {
  mkdir -p "$work/root"
  storm_root
  # Both PXE servers answer to the limited broadcast address.
  ip -n "$bench_server_ns" route add default dev bsrv0
  ip -n "$bench_client_ns" route add local "$storm_terminal_block" dev lo
  ip -n "$bench_server_ns" route add "$storm_terminal_block" via "$bench_client_ip"
  if [[ " ${storm_engines[*]} " == *" postgresql "* ]]; then
    bench_postgresql_start tolbench
    pxe_pin_cluster
  fi
  local results=$work/storm.results fleet engine i
  : >"$results"
  echo "Storm: terminals' first DISCOVERs within ${storm_spread} s, a boot file of $storm_file_bytes bytes," \
    "$storm_pairs run(s) of each; servers on cores $storm_cpus; load: tolmira-storm-terminals on cores" \
    "$storm_load_cpus; $(nproc) cores; machine load before: $(cut -d' ' -f1-3 /proc/loadavg)"
  for fleet in "${storm_fleets[@]}"; do
    pxe_clients=$fleet
    for engine in "${storm_engines[@]}"; do "pxe_database_$engine"; done
    for ((i = 0; i < storm_pairs; i++)); do
      echo "$fleet dnsmasq+tftpd-hpa $(storm_run_peer)" >>"$results"
      for engine in "${storm_engines[@]}"; do
        echo "$fleet ours-$engine $(storm_run_ours "$engine")" >>"$results"
      done
    done
  done
  python3 bench/storm/storm_report.py <"$results"
  echo "machine load after: $(cut -d' ' -f1-3 /proc/loadavg)"
  bench_postgresql_stop
}
