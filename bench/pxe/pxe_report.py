"""The PXE benchmark's figures from its result lines, one per run:

    SERVER ENGINE KIND FLEET RATE answered/s drop% p50 p90 p99 offered/s cpu-s load db-cpu-s

and after each a line "split SERVER ENGINE KIND FLEET RATE" with, for the
discoveries of the clients with an image boot and then for the others,
drop% p50 p90 p99
(SERVER "ours", "before" (the build before a change) or "dnsmasq", ENGINE
"-" for dnsmasq; KIND "ladder" for a
rate of the ladder, "pastN" for a run at N times the server's own ceiling;
load is the machine's load average when the run began, db-cpu-s the CPU
seconds of ours' PostgreSQL cluster over the run). Prints, per fleet size
and rate, the medians over the runs of each server (with the range of the
answered rate and of the load when there are several runs), the CPU per
answer, each server's ceiling (the highest median rate answered within a
second on the ladder) and ours against dnsmasq's, and what each server
answered past its ceiling; and the medians of the reply times of the image
boots and of the others apart.

    pxe_report.py [--seconds S]        the report (S: seconds a run, 30)
    pxe_report.py --past FLEET RATE    exits 0 when every server dropped more
                                       than a fifth at that rate (the ladder
                                       can end), 1 otherwise
    pxe_report.py --ceiling FLEET NAME prints the ceiling of "dnsmasq", or of
                                       ours or the build before on an engine
                                       ("ours:sqlite", "before:postgresql")
"""
import statistics
import sys
from collections import defaultdict

FIELDS = 14
SPLIT_FIELDS = 14
median = statistics.median

runs = defaultdict(list)
splits = defaultdict(list)
for line in sys.stdin:
    fields = line.split()
    if fields and fields[0] == "split":
        if len(fields) == SPLIT_FIELDS:
            server, engine, kind, fleet, rate = fields[1], fields[2], fields[3], int(fields[4]), int(fields[5])
            name = server if engine == "-" else f"{server}-{engine}"
            splits[(kind, fleet, rate, name)].append([float(v) for v in fields[6:]])
        continue
    if len(fields) != FIELDS:
        continue
    server, engine, kind, fleet, rate = fields[0], fields[1], fields[2], int(fields[3]), int(fields[4])
    name = server if engine == "-" else f"{server}-{engine}"
    runs[(kind, fleet, rate, name)].append([float(v) for v in fields[5:]])
ANSWERED, DROP, P50, P90, P99, OFFERED, CPU, LOAD, DBCPU = range(9)


def ladder(fleet, name):
    return sorted((rate, v) for (kind, f, rate, s), v in runs.items() if kind == "ladder" and f == fleet and s == name)


def ceiling(fleet, name):
    steps = ladder(fleet, name)
    return max((median(r[ANSWERED] for r in v) for _, v in steps), default=0)


def named(name):
    """A server as pxe.sh names it ("dnsmasq", "ours:sqlite") as the results do."""
    return name.replace(":", "-")


if len(sys.argv) == 4 and sys.argv[1] == "--past":
    fleet, rate = int(sys.argv[2]), int(sys.argv[3])
    drops = [median(r[DROP] for r in v) for (kind, f, t, _), v in runs.items()
             if kind == "ladder" and f == fleet and t == rate]
    sys.exit(0 if drops and all(d > 20 for d in drops) else 1)

if len(sys.argv) == 4 and sys.argv[1] == "--ceiling":
    print(round(ceiling(int(sys.argv[2]), named(sys.argv[3])) / 1000) * 1000 or 1000)
    sys.exit(0)

seconds = float(sys.argv[2]) if len(sys.argv) == 3 and sys.argv[1] == "--seconds" else 30.0


def spread(values, form):
    return f" ({form.format(min(values))}\u2013{form.format(max(values))})" if len(values) > 1 else ""


def cpu_per_answer(v):
    """Microseconds of the server's CPU per answer (and with its database)."""
    answers = median(r[ANSWERED] for r in v) * seconds
    if answers <= 0:
        return None, None
    own = median(r[CPU] for r in v) / answers * 1e6
    total = median(r[CPU] + r[DBCPU] for r in v) / answers * 1e6
    return own, total


servers = sorted({k[3] for k in runs}, key=lambda s: (s != "dnsmasq", s))
for fleet in sorted({k[1] for k in runs}):
    print(f"fleet of {fleet:,} clients")
    for rate in sorted({k[2] for k in runs if k[0] == "ladder" and k[1] == fleet}):
        peer_cpu = None
        for server in servers:
            v = runs.get(("ladder", fleet, rate, server))
            if not v:
                continue
            answered = [r[ANSWERED] for r in v]
            own, total = cpu_per_answer(v)
            if server == "dnsmasq":
                peer_cpu = own
            cpu = f"CPU {median(r[CPU] for r in v):.1f} s"
            if own is not None:
                cpu += f", {own:.0f} \u00b5s an answer"
                if total != own:
                    cpu += f" ({total:.0f} with the database cluster)"
                if server != "dnsmasq" and peer_cpu:
                    cpu += f", {own / peer_cpu:.1f} times dnsmasq's"
            print(f"  pxe-{fleet}-{rate}/s {server}: {median(answered):.0f} answered/s{spread(answered, '{:.0f}')}, "
                  f"dropped {median(r[DROP] for r in v):.1f} %, reply p50 {median(r[P50] for r in v):.2f} ms, "
                  f"p90 {median(r[P90] for r in v):.2f} ms, p99 {median(r[P99] for r in v):.2f} ms, "
                  f"{cpu}; load {median(r[LOAD] for r in v):.1f}{spread([r[LOAD] for r in v], '{:.1f}')} "
                  f"({len(v)} run{'s' if len(v) > 1 else ''})")
    peer_ceiling = ceiling(fleet, "dnsmasq")
    for server in servers:
        steps = ladder(fleet, server)
        if not steps:
            continue
        top = ceiling(fleet, server)
        clean = [rate for rate, v in steps if median(r[DROP] for r in v) < 1.0]
        versus = f", {top / peer_ceiling:.2f} of dnsmasq's" if server != "dnsmasq" and peer_ceiling else ""
        print(f"  ceiling {server}: {top:.0f} answered/s{versus}; under 1 % dropped up to "
              f"{max(clean) if clean else 'no rate'}{'/s' if clean else ''}")
        for (kind, f, rate, s), v in sorted(runs.items()):
            if f != fleet or s != server or kind == "ladder":
                continue
            answered = [r[ANSWERED] for r in v]
            share = f", {median(answered) / top:.2f} of its ceiling" if top else ""
            print(f"    {server} offered {rate}/s ({kind[4:]} times its ceiling): {median(answered):.0f} answered/s"
                  f"{spread(answered, '{:.0f}')}{share}, p50 {median(r[P50] for r in v):.2f} ms, "
                  f"p99 {median(r[P99] for r in v):.2f} ms; load {median(r[LOAD] for r in v):.1f}")
    for (kind, f, rate, server), v in sorted(splits.items()):
        if f != fleet or kind != "ladder":
            continue
        groups = ", ".join(f"{group} dropped {median(r[at] for r in v):.1f} %, p50 {median(r[at + 1] for r in v):.2f} "
                           f"/ p90 {median(r[at + 2] for r in v):.2f} / p99 {median(r[at + 3] for r in v):.2f} ms"
                           for group, at in (("image boots", 0), ("the others", 4)))
        print(f"  split pxe-{fleet}-{rate}/s {server}: {groups}")
