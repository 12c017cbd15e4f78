# The TFTP benchmark: MiB/s reading a 64 MiB file from the server namespace
# into the client namespace, blksize 1468 (a 1472-byte datagram):
# - curl, one block per acknowledgement (curl has no windowsize), from ours
#   and from tftpd-hpa;
# - with windowsize 16 and 64 from ours, against the ceiling of a UDP stream
#   of 1472-byte datagrams on the same link (tolmira-udp-stream): read by
#   tolmira-tftp-window-read, which takes its datagrams as that stream's
#   receiver does, so that the figure is the server's, and by atftp, with
#   the share of a core atftp spent (at a whole core the figure is atftp's
#   own limit). tftpd-hpa has no windowsize, so its one block per
#   acknowledgement is no measure for a window.
# BENCH_TFTP_OURS names another build's tolmira-bench-tftp (to measure before
# a change; it finds its libraries in ../lib beside it). Sourced by run.sh
# with $release and $work.
tftp_pairs=${BENCH_PAIRS:-3}
tftp_mib=64
tftp_ours=${BENCH_TFTP_OURS:-$release/bin/tolmira-bench-tftp}
cmake --build "$release" -j "${TOLMIRA_JOBS:-2}" --target tolmira-udp-stream tolmira-tftp-window-read >/dev/null

tftp_root() {
  mkdir -p "$work/tftp"
  chmod 755 "$work" "$work/tftp"
  head -c $((tftp_mib << 20)) /dev/urandom >"$work/tftp/big.bin"
  chmod 644 "$work/tftp/big.bin"
}

# Starts one server in the server namespace: ours or the peer's.
tftp_start() {
  if [ "$1" = ours ]; then
    ip netns exec "$bench_server_ns" "$tftp_ours" "$work/tftp" >"$work/tftp.out" 2>&1 &
  else
    ip netns exec "$bench_server_ns" /usr/sbin/in.tftpd --foreground --listen --address "$bench_server_ip:69" \
      --secure "$work/tftp" >"$work/tftp.out" 2>&1 &
  fi
  tftp_server=$!
  sleep 0.3
}

tftp_stop() {
  kill -TERM "$tftp_server"
  wait "$tftp_server" || true
}

# MiB/s of one read with the client named (curl; atftp and its window;
# window and its window: tolmira-tftp-window-read); 0 when the file did not
# arrive whole. atftp's share of a core is added to $work/atftp.cpu.
tftp_read() {
  local start end times=$work/atftp.times got=$work/got.bin
  rm -f "$got"
  start=$(date +%s.%N)
  case $1 in
    curl) in_client curl -s -o "$got" --tftp-blksize 1468 "tftp://$bench_server_ip/big.bin" || true ;;
    atftp)
      { TIMEFORMAT='%R %U %S'; time in_client atftp --option "blksize 1468" --option "windowsize $2" -g -r big.bin \
          -l "$got" "$bench_server_ip" >/dev/null 2>&1 || true; } 2>"$times" ;;
    window)
      in_client "$release/bin/tolmira-tftp-window-read" "$bench_server_ip" big.bin 1468 "$2" "$work/tftp/big.bin" || true
      return ;;
  esac
  end=$(date +%s.%N)
  if [ "$1" = atftp ]; then
    python3 -c "elapsed, user, system = map(float, open('$times').read().split()); print(f'{(user + system) / elapsed:.2f}')" \
      >>"$work/atftp.cpu"
  fi
  if cmp -s "$got" "$work/tftp/big.bin"; then
    python3 -c "print(f'{$tftp_mib / ($end - $start):.1f}')"
  else
    echo 0
  fi
}

# MiB/s of a 3 s UDP stream of 1472-byte datagrams from the server namespace
# to the client namespace.
tftp_udp_ceiling() {
  local out=$work/udp.out
  in_client "$release/bin/tolmira-udp-stream" receive 5001 3 >"$out" &
  local receiver=$!
  until grep -q listening "$out" 2>/dev/null; do sleep 0.05; done
  in_server "$release/bin/tolmira-udp-stream" send "$bench_client_ip" 5001 1472 4
  wait "$receiver"
  tail -n 1 "$out"
}

bench_tftp() {
  tftp_root
  local ours=() peer=() i side window
  for ((i = 0; i < tftp_pairs; i++)); do
    for side in ours peer; do
      tftp_start "$side"
      if [ "$side" = ours ]; then ours+=("$(tftp_read curl)"); else peer+=("$(tftp_read curl)"); fi
      tftp_stop
    done
  done
  bench_report "tftp-curl" "MiB/s" "${ours[@]}" -- "${peer[@]}"
  for window in 16 64; do
    local reader=() ceiling=()
    ours=()
    rm -f "$work/atftp.cpu"
    for ((i = 0; i < tftp_pairs; i++)); do
      tftp_start ours
      reader+=("$(tftp_read window "$window")")
      ours+=("$(tftp_read atftp "$window")")
      tftp_stop
      ceiling+=("$(tftp_udp_ceiling)")
    done
    bench_report "tftp-window$window" "MiB/s" "${reader[@]}" -- "${ceiling[@]}"
    echo "  ours: read by tolmira-tftp-window-read; peer: the UDP stream ceiling of the same link (1472-byte datagrams)"
    bench_report "tftp-atftp-window$window" "MiB/s" "${ours[@]}" -- "${ceiling[@]}"
    echo "  ours: read by atftp, which spent $(sort -n "$work/atftp.cpu" | tr '\n' ' ')of a core; peer: the same ceiling"
  done
}
