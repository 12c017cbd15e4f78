# Network namespaces of a benchmark: a server side and a client side joined
# by a veth pair, 10.99.0.1 (server) and 10.99.0.2 (client). Sourced by the
# benchmarks; bench_netns_down removes both.
bench_server_ns=tolbench-srv-$$
bench_client_ns=tolbench-cli-$$
bench_server_ip=10.99.0.1
bench_client_ip=10.99.0.2

bench_netns_up() {
  ip netns add "$bench_server_ns"
  ip netns add "$bench_client_ns"
  ip link add bsrv0 netns "$bench_server_ns" type veth peer name bcli0 netns "$bench_client_ns"
  ip -n "$bench_server_ns" addr add "$bench_server_ip/24" broadcast 10.99.0.255 dev bsrv0
  ip -n "$bench_client_ns" addr add "$bench_client_ip/24" broadcast 10.99.0.255 dev bcli0
  for ns in "$bench_server_ns" "$bench_client_ns"; do
    ip -n "$ns" link set lo up
  done
  ip -n "$bench_server_ns" link set bsrv0 up
  ip -n "$bench_client_ns" link set bcli0 up
}

bench_netns_down() {
  ip netns del "$bench_server_ns" 2>/dev/null || true
  ip netns del "$bench_client_ns" 2>/dev/null || true
}

# Runs a program in a namespace. A server started in the background is
# started with `ip netns exec` itself, so that $! is the server's own id.
in_client() { ip netns exec "$bench_client_ns" "$@"; }
in_server() { ip netns exec "$bench_server_ns" "$@"; }
