#!/usr/bin/env python3
"""Ratios from a tolvarin_bench run in JSON (--benchmark_format=json or
--benchmark_out=FILE): the agent's free-space events over their floors, the
agent's route search over the plain loop and over Boost.Geometry per N, and
the allocations per event. With repetitions, medians are used.

    python3 bench/report.py run.json
"""
import json
import re
import sys
from collections import defaultdict


def load(path):
    with open(path) as f:
        data = json.load(f)
    times = defaultdict(list)
    allocs = {}
    for b in data["benchmarks"]:
        name = b.get("run_name", b["name"])
        kind = b.get("aggregate_name", "")
        if b.get("run_type") == "aggregate" and kind != "median":
            continue
        if name.endswith("_BigO") or name.endswith("_RMS"):
            continue
        times[name].append(b["cpu_time"] if b.get("time_unit") == "ns" else b["cpu_time"])
        if "allocs/iter" in b:
            allocs[name] = b["allocs/iter"]
    median = {n: sorted(v)[len(v) // 2] for n, v in times.items()}
    return median, allocs


def main(path):
    t, allocs = load(path)
    print("Free-space event over its floor (ns, ratio)")
    for case in ("schematic", "diagram_global", "diagram_symbol"):
        a, f = t.get(f"FreeSpace/{case}"), t.get(f"Floor/{case}")
        if a and f:
            print(f"  {case:16s} agent {a:8.1f}  floor {f:8.1f}  ratio {a / f:.2f}")
    print()
    print("Route search from the host's route (ns; agent over plain loop, over Boost)")
    sizes = sorted({int(m.group(2)) for n in t for m in [re.match(r"AgentSearch/(\w+)/(\d+)$", n)] if m})
    for shape in ("random", "orthogonal"):
        for n in sizes:
            a = t.get(f"AgentSearch/{shape}/{n}")
            p = t.get(f"PlainLoopFromHost/{shape}/{n}")
            b = t.get(f"BoostFromHost/{shape}/{n}")
            fetch = t.get(f"HostFetch/{shape}/{n}")
            if not (a and p and b):
                continue
            print(f"  {shape:10s} N={n:6d}  agent {a:11.1f}  plain {p:11.1f}  boost {b:11.1f}  "
                  f"fetch {fetch or 0:10.1f}  a/plain {a / p:.2f}  a/boost {a / b:.2f}")
    print()
    print("Search loops alone, points in memory (ns; plain over Boost)")
    for shape in ("random", "orthogonal"):
        for n in sizes:
            p, b = t.get(f"PlainLoop/{shape}/{n}"), t.get(f"BoostGeometry/{shape}/{n}")
            if p and b:
                print(f"  {shape:10s} N={n:6d}  plain {p:11.1f}  boost {b:11.1f}  plain/boost {p / b:.2f}")
    print()
    print("Allocations per iteration")
    for name in sorted(allocs):
        if re.match(r"(FreeSpace|OntoObject|OntoRoute|PointForm|PathForm|Floor|AgentSearch)", name):
            print(f"  {name:34s} {allocs[name]:.3f}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/dev/stdin")
