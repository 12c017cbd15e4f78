# The trap intake benchmark: SNMP v1 traps from simulated terminals, ours
# against snmptrapd, each receiver in the server namespace, the terminals
# (termsim, which answer our service's query for their MAC) and the trap
# load (tolmira-trap-load) in the client namespace. Two figures, for 100
# senders and for 1,000 (BENCH_TRAP_SENDERS; with 100 senders of 100 traps
# each, one MAC query serves a batch, with 1,000 far fewer do). Every rate
# is an achieved rate: the traps stored, divided by the time from the first
# trap sent to the last one stored, so the backlog a receiver still stores
# after the load has stopped is part of it; beside it the drain time, from
# the last trap sent to the last stored. Two figures: a burst of 10,000
# sent at once, and a ladder of offered rates (1,000 a second and up by a
# factor of the square root of two), each sent for BENCH_TRAP_SECONDS (10)
# seconds, up to the first at which a trap is lost; the figure is the
# achieved rate of the highest step with none lost. A trap is stored for
# ours when it is in the service's trap store, for snmptrapd when it is
# written to its log. Then, for ours alone, how soon a terminal's traps are
# stored beside senders that never answer the query for their MAC
# (tolmira-bench-trap-silent, on loopback, with our service and a simulated
# terminal started here): 64 such senders at a trap a second each, and
# 4,000 spoofed ones, 200 joining a second (BENCH_TRAP_SILENT_SECONDS, 40,
# of a trap from the terminal every 100 ms). Sourced by run.sh with
# $release and $work.
trap_pairs=${BENCH_PAIRS:-3}
trap_seconds=${BENCH_TRAP_SECONDS:-10}
trap_burst=10000
read -r -a trap_rates <<<"$(python3 -c 'print(*(round(1000 * 2 ** (i / 2)) for i in range(15)))')"
read -r -a trap_sender_counts <<<"${BENCH_TRAP_SENDERS:-100 1000}"
# The senders' addresses: 10.99.16.1 and on, in a /20 that the server
# namespace reaches over the veth pair.
trap_first_sender=10.99.16.1
trap_senders=100
trap_termsims=8
# tolmira-bench-trap-service of another build (main's, say), to measure
# before a change.
trap_ours=${BENCH_TRAP_OURS:-$release/bin/tolmira-bench-trap-service}
trap_termsim_pids=()
trap_silent_pids=()
# The simulator's options for every terminal of the benchmark: the fixture's
# numbers, SNMP only (its own traps go to the discard port).
trap_termsim_args=(--mgt-ini testing/termsim/MGT.INI --probe-port 0 --wol-port 0 --broadcast "" --trap-port 9
  --no-control)
trap_silent_seconds=${BENCH_TRAP_SILENT_SECONDS:-40}
# "SENDERS NEW_PER_SECOND" (0: all from the start).
trap_silent_loads=("64 0" "4000 200")

# The terminals: $trap_senders addresses on the client side, served by
# $trap_termsims simulators.
trap_terminals_start() {
  local i address units=()
  trap_termsim_pids=()
  ip -n "$bench_server_ns" route replace 10.99.16.0/20 dev bsrv0
  for ((i = 0; i < trap_senders; i++)); do
    address=10.99.$((16 + (i + 1) / 256)).$(((i + 1) % 256))
    units[i % trap_termsims]+=" --unit $address,$(printf '02000000%04X' "$i")"
  done
  grep -o -- '--unit [0-9.]*' <<<"${units[*]}" | sed 's,--unit \(.*\),addr add \1/32 dev bcli0,' |
    ip -n "$bench_client_ns" -batch -
  for ((i = 0; i < trap_termsims; i++)); do
    # shellcheck disable=SC2086 # the units are words
    ip netns exec "$bench_client_ns" "$release/bin/termsim" "${trap_termsim_args[@]}" --snmp-port 161 ${units[i]} \
      </dev/null >"$work/termsim$i.out" 2>&1 &
    trap_termsim_pids+=($!)
  done
  for ((i = 0; i < trap_termsims; i++)); do
    for _ in $(seq 100); do grep -q listening "$work/termsim$i.out" && break; sleep 0.1; done
  done
}

# run.sh's clean-up after a failure: whatever still runs.
trap_cleanup() {
  trap_silent_stop
  trap_terminals_stop
}

# Ends the processes whose ids follow (SIGTERM) and waits for them; nothing
# when none is given.
trap_end() {
  [ "$#" -gt 0 ] || return 0
  kill -TERM "$@" 2>/dev/null || true
  wait "$@" || true
}

# Nothing when none run.
trap_terminals_stop() {
  [ "${#trap_termsim_pids[@]}" -gt 0 ] || return 0
  trap_end "${trap_termsim_pids[@]}"
  trap_termsim_pids=()
  ip -n "$bench_client_ns" addr flush dev bcli0 scope global
  ip -n "$bench_client_ns" addr add "$bench_client_ip/24" broadcast 10.99.0.255 dev bcli0
}

# Starts a receiver in the server namespace, its stored traps one line each
# in $work/stored.
trap_start() {
  : >"$work/stored"
  if [ "$1" = ours ]; then
    TOLMIRA_ROOT=$work/root TOLMIRA_SNMP_TRAP_PORT=162 TOLMIRA_SNMP_AGENT_PORT=161 \
      ip netns exec "$bench_server_ns" "$trap_ours" >"$work/stored" 2>"$work/receiver.out" &
    trap_receiver=$!
    for _ in $(seq 100); do grep -q listening "$work/receiver.out" && break; sleep 0.1; done
  else
    printf 'disableAuthorization yes\n[snmp] serverRecvBuf 4194304\n' >"$work/snmptrapd.conf"
    ip netns exec "$bench_server_ns" snmptrapd -f -n -C -c "$work/snmptrapd.conf" -M /dev/null -m "" \
      -F '%a %w %q %v\n' -Lf "$work/stored" "udp:$bench_server_ip:162" >"$work/receiver.out" 2>&1 &
    trap_receiver=$!
    # It writes its version to the log once it listens.
    for _ in $(seq 100); do grep -q NET-SNMP "$work/stored" && break; sleep 0.1; done
  fi
}

trap_stop() {
  trap_end "$trap_receiver"
}

# One load against the receiver running: "stored/s lost lag".
trap_load() {
  # A socket per sender.
  ulimit -n 8192
  in_client "$release/bin/tolmira-trap-load" "$bench_server_ip" 162 "$1" "$2" "$trap_first_sender" "$trap_senders" \
    "$work/stored"
}

# The burst: "stored/s lost drain".
trap_burst_run() {
  local result
  trap_start "$1"
  read -r -a result < <(trap_load 0 "$trap_burst")
  trap_stop
  echo "${result[0]} ${result[1]} ${result[2]}"
}

# The ladder: "achieved offered drain lost@next" for the highest offered
# rate at which no trap was lost (0 and "-" when none), with its achieved
# rate, its drain time, and the loss at the next rate ("LOST@RATE"; "-" when
# every rate passed).
trap_sustained_run() {
  local rate result achieved=0 best=0 drain=-
  for rate in "${trap_rates[@]}"; do
    trap_start "$1"
    read -r -a result < <(trap_load "$rate" $((rate * trap_seconds)))
    trap_stop
    if [ "${result[1]}" != 0 ]; then
      echo "$achieved $best $drain ${result[1]}@$rate"
      return
    fi
    achieved=${result[0]} best=$rate drain=${result[2]}
  done
  echo "$achieved $best $drain -"
}

bench_trap() {
  mkdir -p "$work/root"
  for trap_senders in "${trap_sender_counts[@]}"; do trap_bench_senders; done
  local load
  for load in "${trap_silent_loads[@]}"; do
    # shellcheck disable=SC2086 # two words
    trap_bench_silent $load
  done
}

# One run of tolmira-bench-trap-silent, $1 silent senders, $2 of them
# joining a second, on loopback: a simulated terminal at 127.0.0.2 and our
# trap intake in a root of its own, whose lines (standard error and output)
# the program reads on its standard input. Prints the program's line;
# nothing when the terminal did not start.
trap_silent_run() {
  local root=$work/silent-root lines=$work/silent-service agent_port trap_port
  rm -rf "$root" "$lines"
  mkdir -p "$root"
  mkfifo "$lines"
  "$release/bin/termsim" "${trap_termsim_args[@]}" --snmp-port 0 --unit 127.0.0.2,00A0C9000002,model=KLX4100 \
    </dev/null >"$work/silent-termsim.out" 2>&1 &
  trap_silent_pids=($!)
  for _ in $(seq 400); do grep -q listening "$work/silent-termsim.out" && break; sleep 0.1; done
  agent_port=$(sed -n 's/^termsim listening snmp=\([0-9]*\).*/\1/p' "$work/silent-termsim.out")
  if [ -z "$agent_port" ]; then
    trap_silent_stop
    return 0
  fi
  trap_port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  TOLMIRA_ROOT=$root TOLMIRA_SNMP_TRAP_PORT=$trap_port TOLMIRA_SNMP_AGENT_PORT=$agent_port "$trap_ours" \
    >"$lines" 2>&1 &
  trap_silent_pids+=($!)
  "$release/bin/tolmira-bench-trap-silent" "$1" "$2" "$trap_silent_seconds" "$trap_port" "$agent_port" <"$lines" || true
  trap_silent_stop
}

trap_silent_stop() {
  trap_end "${trap_silent_pids[@]}"
  trap_silent_pids=()
}

# The terminal's traps beside $1 silent senders, $2 of them joining a
# second: the median, 95th percentile and maximum of the times from sent to
# stored, each over $trap_pairs runs.
trap_bench_silent() {
  local medians=() p95s=() maxima=() stored=() words i
  for ((i = 0; i < trap_pairs; i++)); do
    # "terminal traps N of M stored: median X ms, p95 Y ms, max Z ms"
    trap_silent_run "$1" "$2" >"$work/silent.out"
    read -r -a words <"$work/silent.out" || true
    [ "${#words[@]}" -ge 14 ] || { echo "  trap-silent-$1: run $i gave no figures"; continue; }
    medians+=("${words[7]}") p95s+=("${words[10]}") maxima+=("${words[13]}") stored+=("${words[2]}/${words[4]}")
  done
  [ "${#p95s[@]}" -gt 0 ] || return 0
  local joining="$2 joining a second"
  [ "$2" != 0 ] || joining="all from the start"
  echo "$1 silent senders ($joining), the terminal's traps stored ${stored[*]}:"
  bench_machine
  bench_report_ours "trap-silent-$1-median" ms "${medians[@]}"
  bench_report_ours "trap-silent-$1-p95" ms "${p95s[@]}"
  bench_report_ours "trap-silent-$1-max" ms "${maxima[@]}"
}

# Both figures for $trap_senders senders.
trap_bench_senders() {
  echo "$trap_senders senders:"
  bench_machine
  trap_terminals_start
  local ours=() peer=() ours_lost=() peer_lost=() ours_drain=() peer_drain=() i result
  for ((i = 0; i < trap_pairs; i++)); do
    read -r -a result < <(trap_burst_run ours)
    ours+=("${result[0]}") ours_lost+=("${result[1]}") ours_drain+=("${result[2]}")
    read -r -a result < <(trap_burst_run peer)
    peer+=("${result[0]}") peer_lost+=("${result[1]}") peer_drain+=("${result[2]}")
  done
  bench_report "trap-burst-$trap_burst (achieved: stored from the first sent to the last stored)" "traps/s" \
    "${ours[@]}" -- "${peer[@]}"
  echo "  drained after the last sent: ours ${ours_drain[*]} s, peer ${peer_drain[*]} s"
  echo "  lost: ours ${ours_lost[*]}, peer ${peer_lost[*]}"
  local ours_offered=() peer_offered=()
  ours=() peer=() ours_lost=() peer_lost=() ours_drain=() peer_drain=()
  for ((i = 0; i < trap_pairs; i++)); do
    read -r -a result < <(trap_sustained_run ours)
    ours+=("${result[0]}") ours_offered+=("${result[1]}") ours_drain+=("${result[2]}") ours_lost+=("${result[3]}")
    read -r -a result < <(trap_sustained_run peer)
    peer+=("${result[0]}") peer_offered+=("${result[1]}") peer_drain+=("${result[2]}") peer_lost+=("${result[3]}")
  done
  bench_report "trap-sustained-${trap_seconds}s (achieved at the highest offered rate with none lost)" "traps/s" \
    "${ours[@]}" -- "${peer[@]}"
  echo "  offered at that step: ours ${ours_offered[*]}, peer ${peer_offered[*]} traps/s"
  echo "  drained after the last sent: ours ${ours_drain[*]} s, peer ${peer_drain[*]} s"
  echo "  lost at the next rate: ours ${ours_lost[*]}, peer ${peer_lost[*]}"
  bench_machine
  trap_terminals_stop
}
