"""The storm benchmark's figures from its result lines, one per run:

    FLEET SERVER NAME=VALUE...

(the line of tolmira-storm-terminals, with the servers' CPU seconds as cpu,
the PostgreSQL cluster's as cluster_cpu, and the machine's load average when
the run began as load). Prints, per fleet and server, the medians over the
runs: the terminals booted, those whose file came on its first read request,
the failed boots (a read refused with an error, never answered, or stalled:
the firmware does not read again) and the terminals that had no offer; the
seconds from the power's return until every terminal had its offer, every
image boot its file, and every terminal had booted (its range over the runs;
"not all" when some did not), the terminals booted within the first minute,
the distribution of the seconds from a terminal's first DISCOVER to its offer
and to its file, what the terminals sent again and what was refused, and the
servers' CPU seconds; then the ratio of ours to the peer's time until all
booted and of their CPU seconds, pair by pair (the time of the pairs in which
both booted every terminal); and the largest fleet each server booted whole
within a minute in every run.
"""
import statistics
import sys
from collections import defaultdict

PEER = "dnsmasq+tftpd-hpa"
runs = defaultdict(list)
for line in sys.stdin:
    fields = line.split()
    if len(fields) < 3:
        continue
    run = {"cluster_cpu": 0.0, "load": 0.0}
    run.update({k: float(v) for k, v in (f.split("=", 1) for f in fields[2:])})
    runs[(int(fields[0]), fields[1])].append(run)

median = statistics.median


def figure(values, name):
    return median(v[name] for v in values)


def each(values, name, form):
    """The figure of every run, in the runs' order."""
    return ", ".join(format(v[name], form) for v in values)


def seconds(value):
    return "not all" if value == float("inf") else f"{value:.1f} s"


def all_booted(values):
    """Seconds until every terminal had booted; a run with terminals not booted counts as never."""
    return [v["all_booted"] if v["booted"] == v["terminals"] else float("inf") for v in values]


servers = sorted({k[1] for k in runs}, key=lambda s: (s != PEER, s))
within_minute = defaultdict(int)
for fleet in sorted({k[0] for k in runs}):
    print(f"fleet of {fleet:,} terminals")
    for server in servers:
        v = runs.get((fleet, server))
        if not v:
            continue
        booted = all_booted(v)
        print(f"  storm-{fleet} {server}: booted {figure(v, 'booted'):.0f} of {fleet} "
              f"({each(v, 'booted', '.0f')}), image boots {figure(v, 'images'):.0f}, "
              f"of which on the first read {figure(v, 'first_read_boots'):.0f}, failed "
              f"{figure(v, 'failed_boots'):.0f}; no offer {figure(v, 'gave_up'):.0f}; "
              f"load {min(x['load'] for x in v):.1f}\u2013{max(x['load'] for x in v):.1f}")
        print(f"    all offered {figure(v, 'all_offered'):.1f} s, all files "
              f"{figure(v, 'all_files'):.1f} s, all booted {seconds(median(booted))} "
              f"({', '.join(seconds(b) for b in booted)}), booted in the first minute "
              f"{figure(v, 'booted_60s'):.0f} of {fleet} "
              f"({len(v)} run{'s' if len(v) > 1 else ''})")
        print(f"    offer after the first DISCOVER: p50 {figure(v, 'offer_p50'):.3f} s, p90 {figure(v, 'offer_p90'):.3f} s, "
              f"p99 {figure(v, 'offer_p99'):.3f} s, max {figure(v, 'offer_max'):.3f} s; DISCOVERs sent again "
              f"{figure(v, 'discovers_resent'):.0f}, boot-server requests {figure(v, 'bootserver_resent'):.0f}")
        print(f"    file ({figure(v, 'images'):.0f} image boots): p50 {figure(v, 'file_p50'):.2f} s, "
              f"p90 {figure(v, 'file_p90'):.2f} s, p99 {figure(v, 'file_p99'):.2f} s, max {figure(v, 'file_max'):.2f} s; "
              f"reads refused {figure(v, 'tftp_refused'):.0f}, unanswered {figure(v, 'tftp_unanswered'):.0f}, "
              f"stalled {figure(v, 'tftp_stalled'):.0f}, "
              f"packets sent again {figure(v, 'tftp_resent'):.0f}")
        print(f"    servers' CPU {figure(v, 'cpu'):.1f} s ({each(v, 'cpu', '.1f')})"
              + (f", the PostgreSQL cluster's {figure(v, 'cluster_cpu'):.1f} s" if figure(v, 'cluster_cpu') else ""))
        if max(booted) <= 60:
            within_minute[server] = max(within_minute[server], fleet)
    peer = all_booted(runs.get((fleet, PEER), []))
    for server in servers:
        if server == PEER or not peer or (fleet, server) not in runs:
            continue
        pairs = list(zip(all_booted(runs[(fleet, server)]), peer))
        # A pair in which either side left terminals unbooted has no ratio.
        ratios = [o / p for o, p in pairs if 0 < p < float("inf") and o < float("inf")]
        unbooted = f"; pairs with terminals left unbooted: {len(pairs) - len(ratios)} of {len(pairs)}" \
            if len(ratios) < len(pairs) else ""
        print(f"  storm-{fleet}-all-booted {server} / {PEER}: "
              + (f"{median(ratios):.2f} ({min(ratios):.2f}\u2013{max(ratios):.2f})" if ratios else "none")
              + unbooted)
        cpu = [(o["cpu"] + o["cluster_cpu"]) / p["cpu"]
               for o, p in zip(runs[(fleet, server)], runs[(fleet, PEER)]) if p["cpu"] > 0]
        if cpu:
            print(f"  storm-{fleet}-cpu {server} / {PEER} (with the cluster's): "
                  f"{median(cpu):.1f} ({min(cpu):.1f}\u2013{max(cpu):.1f})")
for server in servers:
    largest = within_minute.get(server)
    print(f"largest fleet booted whole within a minute, {server}: "
          f"{f'{largest:,} terminals' if largest else 'none of those run'}")
