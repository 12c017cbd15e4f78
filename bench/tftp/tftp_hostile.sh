# The TFTP server against hostile crowds, ours alone (tftpd-hpa forks a
# process per request and holds no places to take): tolmira-tftp-crowd
# (crowd.cpp) plays the clients in the client namespace, from addresses of
# a block that the client namespace takes as its own and the server
# namespace routes to it.
# - Forged read requests at 3,000 and 6,000 a second from 4,096 addresses
#   (20 s, after 4,096 at once), never answered: the server's CPU per
#   request with 4,096 places and with 256 (a limit of 768 open files),
#   and 6 new clients, each asking once during the flood.
# - Readers acknowledging a block every 5 s, 8 from each of 512 addresses
#   (4,096 places) and of 48 under a limit of 1,024 open files (384
#   places): once each has acknowledged its third block, 5 new clients
#   asking once, and a reader of a block every 50 ms.
# - Memory: 4,096 forged netascii reads of a text file, the server's
#   resident memory over idle at their peak and a minute after they ended.
# Each figure is "ours X (min–max), peer none" over BENCH_PAIRS (3) runs.
# BENCH_HOSTILE_PARTS ("forged slow memory") names the parts to run;
# BENCH_TFTP_OURS names another build's tolmira-bench-tftp (to measure the
# tree before a change). Sourced by run.sh with $release and $work.
hostile_runs=${BENCH_PAIRS:-3}
read -r -a hostile_parts <<<"${BENCH_HOSTILE_PARTS:-forged slow memory}"
hostile_ours=${BENCH_TFTP_OURS:-$release/bin/tolmira-bench-tftp}
hostile_crowd=$release/bin/tolmira-tftp-crowd
hostile_block=10.100.0.0/16
hostile_readers=10.100.1.0
hostile_forged=10.100.16.0
hostile_probes=10.100.64.1
hostile_steady=10.100.65.1

hostile_root() {
  mkdir -p "$work/hostile"
  chmod 755 "$work" "$work/hostile"
  head -c $((64 << 20)) /dev/zero >"$work/hostile/big.bin"
  head -c 100000 /dev/urandom >"$work/hostile/steady.bin"
  printf 'line1\nline2\r\n' >"$work/hostile/small.txt"
  { yes "a line of the boot menu" || true; } | head -c 1000000 >"$work/hostile/menu.txt"
  chmod 644 "$work/hostile"/*
}

# Starts our server in the server namespace under a limit of $1 open files
# (soft and hard; the system's when empty).
hostile_start() {
  local limit=()
  [ -z "${1:-}" ] || limit=(prlimit "--nofile=$1:$1")
  ip netns exec "$bench_server_ns" "${limit[@]}" "$hostile_ours" "$work/hostile" >"$work/hostile.out" 2>&1 &
  hostile_server=$!
  until grep -q listening "$work/hostile.out" 2>/dev/null; do sleep 0.05; done
}

hostile_stop() {
  kill -TERM "$hostile_server"
  wait "$hostile_server" || true
}

# The server's CPU time in clock ticks.
hostile_ticks() { awk '{ print $14 + $15 }' "/proc/$hostile_server/stat"; }
# A memory figure of the server in KiB (VmRSS, VmHWM).
hostile_kib() { awk -v field="$1:" '$1 == field { print $2 }' "/proc/$hostile_server/status"; }
# Datagrams the server namespace dropped for want of room in a socket.
hostile_drops() { in_server awk '/^Udp: [0-9]/ { print $6 }' /proc/net/snmp; }

# Forged requests at $1 a second under a limit of $2 open files: prints the
# server's CPU µs per request, the new clients answered at their first
# request (of 6) and the requests dropped.
hostile_forged_run() {
  local rate=$1 files=$2 ticks drops forged probe
  hostile_start "$files"
  ticks=$(hostile_ticks)
  drops=$(hostile_drops)
  in_client "$hostile_crowd" forged "$bench_server_ip" "$hostile_forged" 4096 "$rate" 20 big.bin octet \
    >"$work/forged.out" &
  local flood=$!
  sleep 5
  probe=$(in_client "$hostile_crowd" probe "$bench_server_ip" "$hostile_probes" 6)
  wait "$flood"
  forged=$(awk '{ print $2 }' "$work/forged.out")
  ticks=$(($(hostile_ticks) - ticks))
  drops=$(($(hostile_drops) - drops))
  python3 -c "print(f'{$ticks / $(getconf CLK_TCK) / $forged * 1e6:.1f}')" | tr '\n' ' '
  echo "$(awk '{ print $2 }' <<<"$probe") $drops"
  hostile_stop
}

# Readers of a block every 5 s from $1 addresses under a limit of $2 open
# files: prints the new clients answered at their first request (of 5),
# the longest wait of those answered (ms), whether the reader of a block
# every 50 ms completed (1 or 0) and the slow readers given up.
hostile_slow_run() {
  local addresses=$1 files=$2 probe steady
  hostile_start "$files"
  in_client "$hostile_crowd" slow "$bench_server_ip" "$hostile_readers" "$addresses" 5 60 >"$work/slow.out" &
  local readers=$!
  local waited
  for ((waited = 0; waited < 600; waited++)); do
    grep -q paced "$work/slow.out" && break
    sleep 0.2
  done
  in_client "$hostile_crowd" steady "$bench_server_ip" "$hostile_steady" steady.bin 50 >"$work/steady.out" &
  local steady_reader=$!
  probe=$(in_client "$hostile_crowd" probe "$bench_server_ip" "$hostile_probes" 5)
  if wait "$steady_reader"; then steady=1; else steady=0; fi
  wait "$readers"
  echo "$(awk '{ print $2 }' <<<"$probe") $(awk '{ print $(NF - 1) }' <<<"$probe") $steady" \
    "$(awk '/given up/ { print $NF }' "$work/slow.out")"
  hostile_stop
}

# 4,096 forged netascii reads: prints the server's resident MiB idle, and
# over idle at the reads' peak and a minute after they ended (each ends
# after its six sends, about 12 s).
hostile_memory_run() {
  local idle
  hostile_start ""
  sleep 1
  idle=$(hostile_kib VmRSS)
  in_client "$hostile_crowd" forged "$bench_server_ip" "$hostile_forged" 4096 0 0 menu.txt netascii >/dev/null
  sleep 75
  python3 -c "print(f'{$idle / 1024:.1f} {($(hostile_kib VmHWM) - $idle) / 1024:.1f} {($(hostile_kib VmRSS) - $idle) / 1024:.1f}')"
  hostile_stop
}

# Column $1 of each line of $2.
hostile_column() { awk -v column="$1" '{ print $column }' "$2"; }

hostile_forged() {
  local rate files places results i
  for rate in 3000 6000; do
    for files in "" 768; do
      results=$work/forged-$rate-$files.results
      : >"$results"
      for ((i = 0; i < hostile_runs; i++)); do hostile_forged_run "$rate" "$files" >>"$results"; done
      places=4096
      [ -z "$files" ] || places=256
      bench_report_ours "tftp-forged-$rate-places$places-cpu" "µs/request" $(hostile_column 1 "$results")
      bench_report_ours "tftp-forged-$rate-places$places-first-request" "of 6" $(hostile_column 2 "$results")
      bench_report_ours "tftp-forged-$rate-places$places-dropped" "requests" $(hostile_column 3 "$results")
    done
  done
}

hostile_slow() {
  local addresses files results i
  for addresses in 512 48; do
    files=""
    [ "$addresses" = 512 ] || files=1024
    results=$work/slow-$addresses.results
    : >"$results"
    for ((i = 0; i < hostile_runs; i++)); do hostile_slow_run "$addresses" "$files" >>"$results"; done
    bench_report_ours "tftp-slow-${addresses}x8-first-request" "of 5" $(hostile_column 1 "$results")
    bench_report_ours "tftp-slow-${addresses}x8-first-request-wait" "ms" $(hostile_column 2 "$results")
    bench_report_ours "tftp-slow-${addresses}x8-steady-completed" "of 1" $(hostile_column 3 "$results")
    bench_report_ours "tftp-slow-${addresses}x8-readers-given-up" "readers" $(hostile_column 4 "$results")
  done
}

hostile_memory() {
  local results=$work/memory.results i
  : >"$results"
  for ((i = 0; i < hostile_runs; i++)); do hostile_memory_run >>"$results"; done
  bench_report_ours "tftp-netascii-4096-idle" "MiB" $(hostile_column 1 "$results")
  bench_report_ours "tftp-netascii-4096-peak" "MiB over idle" $(hostile_column 2 "$results")
  bench_report_ours "tftp-netascii-4096-a-minute-after" "MiB over idle" $(hostile_column 3 "$results")
}

bench_tftp_hostile() {
  hostile_root
  ip -n "$bench_client_ns" route add local "$hostile_block" dev lo
  ip -n "$bench_server_ns" route add "$hostile_block" via "$bench_client_ip"
  bench_machine
  local part
  for part in "${hostile_parts[@]}"; do "hostile_$part"; done
}
