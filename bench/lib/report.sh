# bench_report NAME UNIT OURS... -- PEERS...: prints
#   NAME: ours X, peer Y, ratio Z (min–max)
# with the medians of our runs and the peer's and the median, minimum and
# maximum of the per-pair ratios (ours / peer; runs alternate, so pair i is
# our run i and the peer's run i).
bench_report() {
  local name=$1 unit=$2
  shift 2
  python3 - "$name" "$unit" "$@" <<'PY'
import statistics, sys
name, unit, *rest = sys.argv[1:]
split = rest.index('--')
ours = [float(v) for v in rest[:split]]
peer = [float(v) for v in rest[split + 1:]]
ratios = [o / p for o, p in zip(ours, peer) if p > 0]
median = statistics.median
line = f"{name}: ours {median(ours):.1f} {unit}, peer {median(peer):.1f} {unit}"
if ratios:
    line += f", ratio {median(ratios):.2f} ({min(ratios):.2f}\u2013{max(ratios):.2f})"
else:
    line += ", ratio n/a (the peer gave nothing)"
print(line)
PY
}

# bench_report_ours NAME UNIT OURS...: a figure without a peer,
#   NAME: ours X UNIT (min–max), peer none
bench_report_ours() {
  local name=$1 unit=$2
  shift 2
  python3 - "$name" "$unit" "$@" <<'PY'
import statistics, sys
name, unit, *ours = sys.argv[1:]
ours = [float(v) for v in ours]
print(f"{name}: ours {statistics.median(ours):.1f} {unit} ({min(ours):.1f}\u2013{max(ours):.1f}), peer none")
PY
}

# bench_machine: the cores and the load the figures around it were taken on,
#   machine: 8 cores, load 3.10 2.95 2.80
bench_machine() {
  echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
}
