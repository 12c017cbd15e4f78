# The TFTP benchmark: MiB/s reading a 64 MiB file, ours against tftpd-hpa,
# each in the server namespace, the client in the client namespace: curl
# with blksize 1468, and atftp with windowsize 16 (tftpd-hpa has no
# windowsize: it answers the read without it, one block per
# acknowledgement). Sourced by run.sh with $release and $work.
tftp_pairs=${BENCH_PAIRS:-3}
tftp_mib=64

tftp_root() {
  mkdir -p "$work/tftp"
  chmod 755 "$work" "$work/tftp"
  head -c $((tftp_mib << 20)) /dev/urandom >"$work/tftp/big.bin"
  chmod 644 "$work/tftp/big.bin"
}

# Starts one server in the server namespace: ours or the peer's.
tftp_start() {
  if [ "$1" = ours ]; then
    ip netns exec "$bench_server_ns" "$release/bin/tolmira-bench-tftp" "$work/tftp" >"$work/tftp.out" 2>&1 &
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

# MiB/s of one read with the client named (curl or atftp); 0 when the file
# did not arrive whole.
tftp_read() {
  local start end got=$work/got.bin
  rm -f "$got"
  start=$(date +%s.%N)
  case $1 in
    curl) in_client curl -s -o "$got" --tftp-blksize 1468 "tftp://$bench_server_ip/big.bin" || true ;;
    atftp) in_client atftp --option "blksize 1468" --option "windowsize 16" -g -r big.bin -l "$got" \
             "$bench_server_ip" >/dev/null 2>&1 || true ;;
  esac
  end=$(date +%s.%N)
  if cmp -s "$got" "$work/tftp/big.bin"; then
    python3 -c "print(f'{$tftp_mib / ($end - $start):.1f}')"
  else
    echo 0
  fi
}

bench_tftp() {
  tftp_root
  local client
  for client in curl atftp; do
    local ours=() peer=() i side
    for ((i = 0; i < tftp_pairs; i++)); do
      for side in ours peer; do
        tftp_start "$side"
        if [ "$side" = ours ]; then ours+=("$(tftp_read "$client")"); else peer+=("$(tftp_read "$client")"); fi
        tftp_stop
      done
    done
    bench_report "tftp-$client" "MiB/s" "${ours[@]}" -- "${peer[@]}"
  done
}
