"""The PXE benchmark's figures from its result lines, one per run:

    SERVER ENGINE FLEET RATE answered/s drop% p50 p90 p99 offered/s cpu-s

(SERVER "ours" or "dnsmasq", ENGINE "-" for dnsmasq). Prints, per fleet size
and rate, the medians over the runs of each server (the range of the
answered rate when there are several runs), and each server's ceiling: the
highest median answered rate on the ladder, and the highest rate offered at
which it dropped under 1 %.

With --past FLEET RATE it prints nothing and exits 0 when every server
dropped more than a fifth at that rate (the ladder can end), 1 otherwise.
"""
import statistics
import sys
from collections import defaultdict

runs = defaultdict(list)
for line in sys.stdin:
    fields = line.split()
    if len(fields) != 11:
        continue
    server, engine, fleet, rate = fields[0], fields[1], int(fields[2]), int(fields[3])
    runs[(fleet, rate, server if engine == "-" else f"{server}-{engine}")].append([float(v) for v in fields[4:]])

median = statistics.median

if len(sys.argv) == 4 and sys.argv[1] == "--past":
    fleet, rate = int(sys.argv[2]), int(sys.argv[3])
    drops = [median(r[1] for r in v) for (f, t, _), v in runs.items() if f == fleet and t == rate]
    sys.exit(0 if drops and all(d > 20 for d in drops) else 1)

servers = sorted({k[2] for k in runs}, key=lambda s: (s != "dnsmasq", s))
for fleet in sorted({k[0] for k in runs}):
    print(f"fleet of {fleet:,} clients")
    for rate in sorted({k[1] for k in runs if k[0] == fleet}):
        for server in servers:
            v = runs.get((fleet, rate, server))
            if not v:
                continue
            answered = [r[0] for r in v]
            spread = f" ({min(answered):.0f}\u2013{max(answered):.0f})" if len(v) > 1 else ""
            print(f"  pxe-{fleet}-{rate}/s {server}: {median(answered):.0f} answered/s{spread}, "
                  f"dropped {median(r[1] for r in v):.1f} %, reply p50 {median(r[2] for r in v):.2f} ms, "
                  f"p90 {median(r[3] for r in v):.2f} ms, p99 {median(r[4] for r in v):.2f} ms, "
                  f"CPU {median(r[6] for r in v):.1f} s ({len(v)} run{'s' if len(v) > 1 else ''})")
    for server in servers:
        ladder = sorted((rate, median(r[0] for r in v), median(r[1] for r in v))
                        for (f, rate, s), v in runs.items() if f == fleet and s == server)
        if not ladder:
            continue
        ceiling = max(answered for _, answered, _ in ladder)
        clean = [rate for rate, _, drop in ladder if drop < 1.0]
        print(f"  ceiling {server}: {ceiling:.0f} answered/s; under 1 % dropped up to "
              f"{max(clean) if clean else 'no rate'}{'/s' if clean else ''}")
