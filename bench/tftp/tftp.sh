# The TFTP benchmark: MiB/s reading a 64 MiB file from the server namespace
# into the client namespace, blksize 1468 (a 1472-byte datagram):
# - curl, one block per acknowledgement (curl has no windowsize), from ours
#   and from tftpd-hpa;
# - atftp with windowsize 16 and 64 from ours, against the ceiling of a UDP
#   stream of 1472-byte datagrams on the same link (tolmira-udp-stream, the
#   receiver taking one datagram a call as a TFTP client does): tftpd-hpa has
#   no windowsize, so its one block per acknowledgement is no measure for a
#   window.
# BENCH_TFTP_OURS names another build's tolmira-bench-tftp (to measure before
# a change; it finds its libraries in ../lib beside it). Sourced by run.sh
# with $release and $work.
tftp_pairs=${BENCH_PAIRS:-3}
tftp_mib=64
tftp_ours=${BENCH_TFTP_OURS:-$release/bin/tolmira-bench-tftp}
cmake --build "$release" -j "${TOLMIRA_JOBS:-2}" --target tolmira-udp-stream >/dev/null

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

# MiB/s of one read with the client named (curl, or atftp and its window);
# 0 when the file did not arrive whole.
tftp_read() {
  local start end got=$work/got.bin
  rm -f "$got"
  start=$(date +%s.%N)
  case $1 in
    curl) in_client curl -s -o "$got" --tftp-blksize 1468 "tftp://$bench_server_ip/big.bin" || true ;;
    atftp) in_client atftp --option "blksize 1468" --option "windowsize $2" -g -r big.bin -l "$got" \
             "$bench_server_ip" >/dev/null 2>&1 || true ;;
  esac
  end=$(date +%s.%N)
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
    ours=() peer=()
    for ((i = 0; i < tftp_pairs; i++)); do
      tftp_start ours
      ours+=("$(tftp_read atftp "$window")")
      tftp_stop
      peer+=("$(tftp_udp_ceiling)")
    done
    bench_report "tftp-atftp-window$window" "MiB/s" "${ours[@]}" -- "${peer[@]}"
    echo "  peer: the UDP stream ceiling of the same link (1472-byte datagrams)"
  done
}
