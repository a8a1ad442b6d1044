#!/usr/bin/env python3
"""Tables and plots from one tolvarin_bench run in JSON (--benchmark_out=FILE
--benchmark_out_format=json). With repetitions, medians are used.

    python3 bench/report.py run.json                      # tables on stdout
    python3 bench/report.py run.json --readme bench/README.md --svg bench/figures

With --readme, the tables replace the figures block "the benchmark tables" of
that file (docs/figures.py), whose header then names the command that made
the run (--command; by default the run bench/README.md describes), the
commit it ran on (--commit; by default HEAD) and the run's date; with
--svg, the plots are written into that directory (time per event over N,
and time per segment over N for each scan, the memory floor and Boost).
Every figure of that README section comes from the one JSON file.
--table prints one other table from the same run (for the block of another
section) and nothing else. --spread takes several runs of the same
benchmarks and says how far they part: each benchmark's time, and the ratios
within a run (agent over floor, AVX over the scalar reference).

    python3 bench/report.py --spread run1.json run2.json ...
"""
import argparse
import json
import math
import os
import re
import subprocess
import sys
import textwrap
from collections import defaultdict

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs"))
import figures  # noqa: E402  (docs/figures.py: the blocks that say what made their figures)

BLOCK = "the benchmark tables"
# The run bench/README.md describes under "Running", pinned to one core.
RUN = ("taskset -c 2 build/default/bench/tolvarin_bench --benchmark_repetitions=5 --benchmark_min_time=0.2 "
       "--benchmark_enable_random_interleaving=true --benchmark_out=run.json --benchmark_out_format=json && "
       "python3 bench/report.py run.json --readme bench/README.md --svg bench/figures")

SHAPES = ("random", "orthogonal", "schematic")
SCANS = (("EarlyExits", "scalar, early exits"), ("ScalarReference", "scalar reference"),
         ("Sse2", "SSE2, two-wide"), ("Avx", "AVX, four-wide"), ("Avx512", "AVX-512, eight-wide"))


def load(path):
    with open(path) as f:
        data = json.load(f)
    times = defaultdict(list)
    counters = {}
    for b in data["benchmarks"]:
        name = b.get("run_name", b["name"])
        if b.get("error_occurred"):
            continue
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if name.endswith("_BigO") or name.endswith("_RMS"):
            continue
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        times[name].append(b["cpu_time"] * scale)
        counters[name] = {k: b[k] for k in ("allocs/iter", "faults/iter", "records/event", "per_step") if k in b}
    median = {n: sorted(v)[len(v) // 2] for n, v in times.items()}
    return data.get("context", {}), median, counters


def sizes(t, family, shape):
    found = set()
    for n in t:
        m = re.match(rf"{family}/{shape}/(\d+)$", n)
        if m:
            found.add(int(m.group(1)))
    return sorted(found)


def ns(value):
    if value is None:
        return "-"
    if value >= 1e6:
        return f"{value / 1e6:.2f} ms"
    if value >= 1e4:
        return f"{value / 1e3:.0f} µs"
    if value >= 1e3:
        return f"{value / 1e3:.2f} µs"
    return f"{value:.3g} ns" if value < 100 else f"{value:.0f} ns"


def count(value):
    if value is None:
        return "-"
    return "0" if value == 0 else f"{value:.3g}"


def table(header, rows):
    out = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    out += ["| " + " | ".join(str(c) for c in row) + " |" for row in rows]
    return "\n".join(out)


def per_segment(t, name, n):
    v = t.get(name)
    return v / (n - 1) if v is not None and n > 1 else None


def ratio(a, b):
    return f"{a / b:.2f}" if a is not None and b else "-"


def report(context, t, c):
    out = []
    cpu = context.get("cpu_scaling_enabled")
    out.append(f"Run of {context.get('date', '?')} on {context.get('host_name', '?')}: "
               f"{context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz"
               + (", frequency scaling on" if cpu else "")
               + f"; Google Benchmark library built as {context.get('library_build_type', '?')}; "
               "medians of the repetitions, one pinned core.")
    out.append("")

    out.append("### Free-space event over its floor\n")
    rows = []
    for case, what in (("schematic", "0, schematic"), ("diagram_global", "1, diagram, global"),
                       ("diagram_symbol", "2, diagram, symbol")):
        a, f = t.get(f"FreeSpace/{case}"), t.get(f"Floor/{case}")
        if a and f:
            rows.append([what, ns(a), ns(f), ratio(a, f)])
    out.append(table(["view mode", "agent", "floor", "agent / floor"], rows))
    out.append("")

    out.append("### An event onto a route\n")
    out.append("`OntoRoute` is the whole event; `RouteHostWork` the host calls of that event that depend on "
               "the route (the snapped projection, the two coordinate copies, the view position), of which "
               "`HostSnap` is the snapped projection alone. The agent's share is the event less the host's "
               "route work: the agent's search and everything per event that does not depend on the route "
               "(about one event onto an object). Allocations and minor page faults are per event, after "
               "the first event on the route.\n")
    rows = []
    for shape in SHAPES:
        for n in sizes(t, "OntoRoute", shape):
            e = t.get(f"OntoRoute/{shape}/{n}")
            h = t.get(f"RouteHostWork/{shape}/{n}")
            s = t.get(f"HostSnap/{shape}/{n}")
            cc = c.get(f"OntoRoute/{shape}/{n}", {})
            rows.append([shape, n, ns(e), ns(h), ns(s), ns(e - h if e and h else None),
                         f"{100 * s / e:.0f} %" if e and s else "-", count(cc.get("allocs/iter")),
                         count(cc.get("faults/iter"))])
    out.append(table(["route", "N", "event", "host route work", "of it, snap", "agent's share", "snap / event",
                      "allocations", "page faults"], rows))
    out.append("")

    out.append("### The search, per segment, over the memory floor\n")
    out.append("On points already in memory. `MemoryFloor` only reads the coordinates, 256-bit loads into "
               "independent sums (the physical limit); "
               "each scan's time per segment is given, and its multiple of the floor in brackets. Boost "
               "answers a slightly different question (see above).\n")
    for shape in SHAPES:
        rows = []
        for n in sizes(t, "MemoryFloor", shape):
            floor = per_segment(t, f"MemoryFloor/{shape}/{n}", n)
            row = [n, f"{floor:.3g}" if floor else "-"]
            for family, _ in SCANS + (("BoostGeometry", ""),):
                v = per_segment(t, f"{family}/{shape}/{n}", n)
                row.append(f"{v:.3g} ({v / floor:.1f})" if v and floor else "-")
            rows.append(row)
        if rows:
            out.append(f"{shape} routes, ns per segment (multiple of the floor):\n")
            out.append(table(["N", "floor"] + [w for _, w in SCANS] + ["Boost"], rows))
            out.append("")

    out.append("### Speed-up over the scalar reference\n")
    out.append("The scalar reference is the branch-free scalar loop, which the agent ran on every route "
               "above the short-route threshold before the vector scans. Up to the threshold the agent "
               "runs the early-exit scan, as before.\n")
    rows = []
    for shape in SHAPES:
        for n in sizes(t, "ScalarReference", shape):
            ref = t.get(f"ScalarReference/{shape}/{n}")
            rows.append([shape, n, ns(ref)] + [ratio(ref, t.get(f"{f}/{shape}/{n}")) for f, _ in SCANS if
                                               f != "ScalarReference"])
    out.append(table(["route", "N", "scalar reference"] + [f"{w}" for f, w in SCANS if f != "ScalarReference"],
                     rows))
    out.append("")

    out.append("### The search from the host's route\n")
    out.append("`AgentSearch` is `GetIntersectingSegmentOfRoute` (the static form, which makes its own "
               "coordinate list); `HostFetch` its fetch of the coordinates alone; `BoostFromHost` the same "
               "fetch, Boost, and the nearest point of the segment found.\n")
    rows = []
    for shape in SHAPES:
        for n in sizes(t, "AgentSearch", shape):
            a, f, b = (t.get(f"{x}/{shape}/{n}") for x in ("AgentSearch", "HostFetch", "BoostFromHost"))
            rows.append([shape, n, ns(a), ns(f), ns(b), ratio(a, b),
                         count(c.get(f"AgentSearch/{shape}/{n}", {}).get("allocs/iter"))])
    out.append(table(["route", "N", "agent", "fetch alone", "Boost", "agent / Boost", "allocations"], rows))
    out.append("")

    out.append("### Targets\n")
    rows = []
    frees = [t[f"FreeSpace/{k}"] / t[f"Floor/{k}"] for k in ("schematic", "diagram_global", "diagram_symbol")
             if f"FreeSpace/{k}" in t and f"Floor/{k}" in t]
    if frees:
        # The target itself is in instructions (bench/callgrind.sh): times on a
        # shared machine swing with the build and the neighbours.
        rows.append(["free-space event over its floor, in time (the target, at most 1.5, is in instructions)",
                     f"{min(frees):.2f} to {max(frees):.2f}", "-"])
    events = [v for n, v in c.items() if re.match(r"(FreeSpace|OntoObject|OntoRoute)/", n)]
    allocs = max((v.get("allocs/iter", 0) for v in events), default=None)
    faults = max((v.get("faults/iter", 0) for v in events), default=None)
    if allocs is not None:
        rows.append(["0 allocations per event, every event and N", f"at most {count(allocs)}",
                     "met" if allocs == 0 else "not met"])
        rows.append(["0 page faults per event, every event and N", f"at most {count(faults)}",
                     "met" if faults == 0 else "not met"])
    for family, goal in (("Sse2", 1.5), ("Avx", 2.5)):
        ups = [t[f"ScalarReference/{sh}/{n}"] / t[f"{family}/{sh}/{n}"] for sh in ("random", "orthogonal")
               for n in sizes(t, family, sh) if n >= 512 and f"ScalarReference/{sh}/{n}" in t]
        if ups:
            rows.append([f"{family} at N >= 512 at least {goal} times faster than the scalar reference",
                         f"{min(ups):.2f} to {max(ups):.2f}", "met" if min(ups) >= goal else "not met"])
    for family in ("Avx", "Avx512"):
        for sizes_wanted, goal, what in ((lambda n: n >= 100000, 3, "N >= 100000"),
                                         (lambda n: n == 1000, 5, "N = 1000")):
            over = [t[f"{family}/{sh}/{n}"] / t[f"MemoryFloor/{sh}/{n}"] for sh in ("random", "orthogonal")
                    for n in sizes(t, family, sh) if sizes_wanted(n) and f"MemoryFloor/{sh}/{n}" in t]
            if over:
                rows.append([f"{family} at {what} within {goal} times the memory floor",
                             f"{min(over):.1f} to {max(over):.1f}", "met" if max(over) <= goal else "not met"])
    out.append(table(["target", "this run", ""], rows))
    out.append("")

    out.append("### Allocations and page faults per event\n")
    rows = []
    for name in sorted(c):
        if re.match(r"(FreeSpace|OntoObject|OntoRoute|PointForm|PathForm)/", name):
            rows.append([f"`{name}`", count(c[name].get("allocs/iter")), count(c[name].get("faults/iter"))])
    out.append(table(["benchmark", "allocations", "minor page faults"], rows))
    return "\n".join(out) + "\n"


COLOURS = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b", "#17becf", "#7f7f7f"]


RECORD_EVENTS = (("free_schematic", "free space, schematic"), ("box_global", "onto a box, global"),
                 ("route_64", "onto a route of 64 points"))
REPLAY_GESTURES = (("ReplayPointerSteps", "pointer moves"), ("ReplayGrowingSteps", "a point added at every step"),
                   ("ReplayClickAndMoveSteps", "clicks and moves"))


def records_table(t, c):
    """The events with and without a decision sink (DecisionRecordBench.cpp)."""
    rows = []
    for case, what in RECORD_EVENTS:
        off, on = f"Events/{case}_no_sink", f"Events/{case}_sink"
        rows.append([what, ns(t.get(off)), ns(t.get(on)), count(c.get(on, {}).get("records/event")),
                     count(c.get(on, {}).get("allocs/iter"))])
    return table(["event", "no sink", "with a sink", "records per event", "allocations per event with a sink"],
                 rows) + "\n"


def record_cost(t, c):
    """What one decision record costs: with a sink less without, over the records per event."""
    times, allocs, unsunk = [], [], []
    for case, _ in RECORD_EVENTS:
        off, on = f"Events/{case}_no_sink", f"Events/{case}_sink"
        records = c.get(on, {}).get("records/event")
        if records and off in t and on in t:
            times.append((t[on] - t[off]) / records)
            allocs.append((c[on].get("allocs/iter", 0) - c.get(off, {}).get("allocs/iter", 0)) / records)
            unsunk.append(c.get(off, {}).get("allocs/iter", 0))
    if not times:
        sys.exit("report.py: the run has no Events/ benchmarks (DecisionRecordBench.cpp)")
    return textwrap.fill(f"A record is a handful of small vectors: {min(times):.0f} to {max(times):.0f} ns and "
            f"{min(allocs):.3g} to {max(allocs):.3g} allocations each (with a sink less without, over the records "
            f"per event). None of that is paid without a sink ({count(max(unsunk))} allocations per event).",
                         76) + "\n"


def replay_steps_table(c):
    """CPU time per step of the whole replay (ReplayBench.cpp), the medians' per_step counter."""
    steps = sorted({int(n.rsplit("/", 1)[1]) for n in c if n.startswith(REPLAY_GESTURES[0][0] + "/")})
    rows = []
    for n in steps:
        row = [f"{n:,}"]
        for family, _ in REPLAY_GESTURES:
            value = c.get(f"{family}/{n}", {}).get("per_step")
            row.append(f"{value * 1e6:.3g} µs" if value else "-")
        rows.append(row)
    return table(["steps"] + [w for _, w in REPLAY_GESTURES], rows) + "\n"


FLOOR_SIZES = (1000, 100000)
FLOOR_AIMS = {1000: 5, 100000: 3}
FLOOR_SCANS = (("Avx512", "AVX-512"), ("Avx", "AVX"), ("Sse2", "SSE2"), ("ScalarReference", "scalar reference"))


def floor_table(path):
    """The search against the memory floor at N = 1,000 and 100,000 (the aims), from a run with repetitions: the
    median per segment of each, the spread of its repetitions (slowest less fastest, over the median), each
    scan's multiple of the floor, and the machine's load while it ran."""
    with open(path) as f:
        data = json.load(f)
    runs = defaultdict(list)
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" or b.get("error_occurred"):
            continue
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        runs[b.get("run_name", b["name"])].append(b["cpu_time"] * scale)

    def per_seg(name, n):
        v = sorted(runs.get(name, []))
        if not v:
            return None, None
        median = v[len(v) // 2]
        return median / (n - 1), (v[-1] - v[0]) / median

    context = data.get("context", {})
    load = context.get("load_avg") or []
    reps = max((len(v) for v in runs.values()), default=0)
    out = [f"Run of {str(context.get('date', '?'))[:16]}, {context.get('num_cpus', '?')} CPUs, medians of {reps} "
           "repetitions (their spread, slowest less fastest over the median, in brackets); load average "
           + (", ".join(f"{x:.1f}" for x in load[:3]) if load else "?") + " (1, 5, 15 minutes).", ""]
    rows = []
    for shape in ("random", "orthogonal"):
        for n in FLOOR_SIZES:
            floor, floor_spread = per_seg(f"MemoryFloor/{shape}/{n}", n)
            if floor is None:
                continue
            wide, _ = per_seg(f"WideRead/{shape}/{n}", n)
            row = [shape, f"{n:,}", f"{floor:.3f} ({100 * floor_spread:.0f} %)", f"{wide:.3f}" if wide else "-"]
            for family, _ in FLOOR_SCANS:
                v, spread_ = per_seg(f"{family}/{shape}/{n}", n)
                row.append(f"{v:.3f} ({100 * spread_:.0f} %), {v / floor:.1f}x" if v else "-")
            aim = FLOOR_AIMS[n]
            for family in ("Avx512", "Avx"):
                v, _ = per_seg(f"{family}/{shape}/{n}", n)
                row.append(("met" if v / floor <= aim else "not met") if v else "-")
            rows.append(row)
    out.append(table(["route", "N", "floor, ns per segment", "512-bit read"] +
                     [f"{w}, ns per segment, over the floor" for _, w in FLOOR_SCANS] +
                     ["aim (5x at 1,000, 3x at 100,000), AVX-512", "aim, AVX"], rows))
    return "\n".join(out) + "\n"


def switch_table(t, c):
    """The scans' time per search on schematic routes, around the length where the agent leaves the early exits."""
    rows = []
    for n in sizes(t, "EarlyExits", "schematic"):
        e, s2, a, a5 = (t.get(f"{f}/schematic/{n}") for f in ("EarlyExits", "Sse2", "Avx", "Avx512"))
        faster = min((v, w) for v, w in ((e, "early exits"), (s2, "SSE2"), (a, "AVX"), (a5, "AVX-512"))
                     if v is not None)[1]
        rows.append([n, ns(e), ns(s2), ns(a), ns(a5), faster])
    return table(["N", "early exits", "SSE2", "AVX", "AVX-512", "fastest"], rows) + "\n"


TABLES = {"records": lambda t, c: records_table(t, c), "switch": switch_table, "record-cost": record_cost,
          "replay-steps": lambda t, c: replay_steps_table(c)}


def spread(paths):
    """How far separate runs of the same benchmarks part: each benchmark's median over the runs, and
    the ratios within a run (agent over floor, scan over scan) over the runs."""
    runs = [load(path)[1] for path in paths]
    if len(runs) < 2:
        sys.exit("report.py: --spread needs two runs or more")
    common = set.intersection(*(set(t) for t in runs))

    def moves(values):
        return 100 * (max(values) / min(values) - 1)

    times = sorted(moves([t[n] for t in runs]) for n in common)
    pairs = [(f"FreeSpace/{k}", f"Floor/{k}") for k in ("schematic", "diagram_global", "diagram_symbol")]
    pairs += [(n, n.replace("Avx/", "ScalarReference/", 1)) for n in common if n.startswith("Avx/")]
    ratios = {}
    for a, b in pairs:
        if a in common and b in common:
            ratios.setdefault(a.split("/")[0], []).append(moves([t[a] / t[b] for t in runs]))
    if not times:
        sys.exit("report.py: the runs share no benchmark")
    said = {"FreeSpace": "the free-space event over its floor", "Avx": "the AVX scan over the scalar reference"}
    parts = [f"{said[k]} by {min(v):.0f} to {max(v):.0f} % (median {sorted(v)[len(v) // 2]:.0f} %)"
             for k, v in sorted(ratios.items())]
    text = (f"Over {len(runs)} runs of the same {len(common)} benchmarks, a benchmark's median time moved by "
            f"{min(times):.0f} to {max(times):.0f} % from run to run (median {times[len(times) // 2]:.0f} %)")
    text += ("; the ratios within one run moved by: " + " and ".join(parts) if parts else "") + "."
    return textwrap.fill(text, 76) + "\n"


def svg_plot(title, ylabel, series, path):
    """A log-log line plot; series: [(label, [(x, y), ...])]."""
    series = [(label, [(x, y) for x, y in pts if y and y > 0]) for label, pts in series]
    series = [(label, pts) for label, pts in series if pts]
    if not series:
        return
    xs = [x for _, pts in series for x, _ in pts]
    ys = [y for _, pts in series for _, y in pts]
    x0, x1 = math.log10(min(xs)), math.log10(max(xs))
    y0, y1 = math.floor(math.log10(min(ys))), math.ceil(math.log10(max(ys)))
    if x1 == x0:
        x1 = x0 + 1
    if y1 == y0:
        y1 = y0 + 1
    w, h, left, right, top, bottom = 640, 400, 70, 190, 30, 45

    def px(x):
        return left + (math.log10(x) - x0) / (x1 - x0) * (w - left - right)

    def py(y):
        return h - bottom - (math.log10(y) - y0) / (y1 - y0) * (h - top - bottom)

    e = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" font-family="sans-serif" '
         f'font-size="11">', f'<rect width="{w}" height="{h}" fill="white"/>',
         f'<text x="{left}" y="18" font-size="13">{title}</text>']
    for p in range(int(y0), int(y1) + 1):
        y = py(10 ** p)
        e.append(f'<line x1="{left}" y1="{y:.1f}" x2="{w - right}" y2="{y:.1f}" stroke="#ddd"/>')
        e.append(f'<text x="{left - 6}" y="{y + 4:.1f}" text-anchor="end">1e{p}</text>')
    labelled = -1e9
    for x in sorted(set(xs)):
        e.append(f'<line x1="{px(x):.1f}" y1="{top}" x2="{px(x):.1f}" y2="{h - bottom}" stroke="#eee"/>')
        if px(x) - labelled >= 48:
            labelled = px(x)
            e.append(f'<text x="{px(x):.1f}" y="{h - bottom + 14}" text-anchor="middle">{x}</text>')
    e.append(f'<text x="{(left + w - right) / 2}" y="{h - 8}" text-anchor="middle">N, points</text>')
    e.append(f'<text x="14" y="{(top + h - bottom) / 2}" transform="rotate(-90 14 {(top + h - bottom) / 2})" '
             f'text-anchor="middle">{ylabel}</text>')
    for i, (label, pts) in enumerate(series):
        colour = COLOURS[i % len(COLOURS)]
        line = " ".join(f"{px(x):.1f},{py(y):.1f}" for x, y in sorted(pts))
        e.append(f'<polyline points="{line}" fill="none" stroke="{colour}" stroke-width="2"/>')
        for x, y in pts:
            e.append(f'<circle cx="{px(x):.1f}" cy="{py(y):.1f}" r="2.5" fill="{colour}"/>')
        ly = top + 10 + 16 * i
        e.append(f'<line x1="{w - right + 10}" y1="{ly}" x2="{w - right + 30}" y2="{ly}" stroke="{colour}" '
                 f'stroke-width="2"/>')
        e.append(f'<text x="{w - right + 35}" y="{ly + 4}">{label}</text>')
    e.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(e) + "\n")


def plots(t, directory):
    os.makedirs(directory, exist_ok=True)
    written = []
    series = []
    for shape in SHAPES:
        series.append((f"event, {shape}", [(n, t.get(f"OntoRoute/{shape}/{n}"))
                                          for n in sizes(t, "OntoRoute", shape)]))
    for shape in SHAPES:
        share = []
        for n in sizes(t, "OntoRoute", shape):
            e, h = t.get(f"OntoRoute/{shape}/{n}"), t.get(f"RouteHostWork/{shape}/{n}")
            share.append((n, e - h if e and h else None))
        series.append((f"agent's share, {shape}", share))
    path = os.path.join(directory, "event-onto-route.svg")
    svg_plot("An event onto a route of N points, and the agent's share", "ns per event", series, path)
    written.append(path)
    for shape in ("random", "orthogonal"):
        series = []
        for family, label in (("MemoryFloor", "memory floor"),) + SCANS + (("BoostGeometry", "Boost"),):
            series.append((label, [(n, per_segment(t, f"{family}/{shape}/{n}", n))
                                   for n in sizes(t, family, shape) if n > 2]))
        path = os.path.join(directory, f"search-per-segment-{shape}.svg")
        svg_plot(f"The search on {shape} routes, points in memory", "ns per segment", series, path)
        written.append(path)
    return written


def head_commit():
    here = os.path.dirname(os.path.abspath(__file__))
    return subprocess.run(["git", "-C", here, "rev-parse", "--short", "HEAD"], check=True, capture_output=True,
                          text=True).stdout.strip()


def write_block(readme, text, command, commit, date):
    lines = open(readme).read().split("\n")
    try:
        found = [block for block in figures.blocks(lines) if block[0] == BLOCK]
    except ValueError as error:
        sys.exit(f"{readme}: {error}")
    if not found:
        sys.exit(f"{readme}: no figures block \"{BLOCK}\" to write the tables into")
    _, _, first, end = found[0]
    body = [figures.header(BLOCK, command, commit, date)] + text.rstrip("\n").split("\n")
    with open(readme, "w") as f:
        f.write("\n".join(lines[:first] + body + lines[end:]))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("json", nargs="+", help="the run (with --spread: the runs)")
    parser.add_argument("--readme", help=f"replace the figures block \"{BLOCK}\" of this file")
    parser.add_argument("--svg", help="write the plots into this directory")
    parser.add_argument("--command", default=RUN, help="the command that made the run (default: the README's)")
    parser.add_argument("--commit", help="the commit the run was made on (default: git rev-parse --short HEAD)")
    parser.add_argument("--table", choices=sorted(list(TABLES) + ["floor"]),
                        help="print only this table, for the block of another section: the decision records with "
                             "and without a sink, what one record costs, the replay's time per step, the scans around the short-route threshold, or (from a run "
                             "with repetitions) the search against the memory floor at N = 1000 and 100000")
    parser.add_argument("--spread", action="store_true",
                        help="how far the runs given part, in their times and in the ratios within each")
    args = parser.parse_args()
    if args.spread:
        sys.stdout.write(spread(args.json))
        return
    if len(args.json) > 1:
        parser.error("one run, unless --spread")
    if args.table == "floor":
        sys.stdout.write(floor_table(args.json[0]))
        return
    context, t, c = load(args.json[0])
    if args.table:
        sys.stdout.write(TABLES[args.table](t, c))
        return
    text = report(context, t, c)
    if args.svg:
        for path in plots(t, args.svg):
            name = os.path.basename(path)
            rel = os.path.relpath(path, os.path.dirname(args.readme)) if args.readme else path
            text += f"\n![{name}]({rel})\n"
    if args.readme:
        date = str(context.get("date", ""))[:10]
        if not re.fullmatch(r"\d{4}-\d\d-\d\d", date):
            sys.exit(f"{args.json[0]}: the run's context gives no date")
        write_block(args.readme, text, args.command, args.commit or head_commit(), date)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
