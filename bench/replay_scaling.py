#!/usr/bin/env python3
"""How the replay tool's time, memory and output grow with a script's steps.

Writes scenarios of N setOrigin steps (each adds a point to the rubber band,
so that the preview grows with the script), or with --clicks of N steps of
clicks and moves (every other step a setOrigin that adds a point, the steps
between pointer moves that rewrite the first point and move the last, so that
the preview's lists change at both ends), runs tolvarin-replay on each under
/usr/bin/time and prints a Markdown table: wall time, peak resident memory,
and the sizes of trace.jsonl and index.html.
--journal replays with the host calls in the trace, as the test of the
largest script does; --diff also diffs each trace with itself under
/usr/bin/time. With --browser it also loads each page in headless Chromium
(--dump-dom, which returns once the page's script has run) and gives the
time and the largest process's peak memory (--empty-page: what an empty page
costs).

    python3 bench/replay_scaling.py [--browser] [--clicks] [--journal] [--diff] [tolvarin-replay] [N ...]
    python3 bench/replay_scaling.py --empty-page     # what an empty page costs there

The tool defaults to build/default/tools/replay/tolvarin-replay, N to
250 1000 2500 10000 (a script holds at most 100,000 steps, the construct
step among them).
"""
import json
import os
import subprocess
import sys
import tempfile


def scenario(steps, clicks):
    script = [{"op": "construct"}]
    for i in range(steps):
        if clicks and i % 2 == 1:
            script.append({"op": "pointer", "event": "indication", "at": [12.0 + 3.25 * i, 9.0 + (i % 13) * 2.5],
                           "over": None})
            continue
        # Off the grid and not on a line, so that no two points coincide.
        script.append({"op": "setOrigin", "x": 10.5 + 3.25 * i, "y": 7.75 + (i % 17) * 1.5, "viewMode": 0,
                       "firstPoint": 1 if i == 0 else 0, "object": None, "add": 1})
    name = f"{steps} steps of clicks and moves" if clicks else f"{steps} setOrigin steps"
    return {"name": name, "host": {"window": "schematic"}, "script": script}


def timed(command, scratch):
    timing = os.path.join(scratch, "time.txt")
    subprocess.run(["/usr/bin/time", "-f", "%e %M", "-o", timing] + command, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(timing) as f:
        seconds, kilobytes = f.read().split()[-2:]
    return float(seconds), int(kilobytes) * 1024


def browse(page, scratch):
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--user-data-dir=" + os.path.join(scratch, "profile")]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    return timed(["chromium"] + flags + ["--dump-dom", "file://" + os.path.abspath(page)], scratch)


def measure(tool, steps, scratch, options):
    path = os.path.join(scratch, f"s{steps}.json")
    with open(path, "w") as f:
        json.dump(scenario(steps, "--clicks" in options), f)
    out = os.path.join(scratch, f"out{steps}")
    seconds, rss = timed([tool, path, "--out", out] + (["--journal"] if "--journal" in options else []), scratch)
    row = {
        "steps": steps,
        "scenario": os.path.getsize(path),
        "seconds": seconds,
        "rss": rss,
        "trace": os.path.getsize(os.path.join(out, "trace.jsonl")),
        "page": os.path.getsize(os.path.join(out, "index.html")),
    }
    if "--diff" in options:
        trace = os.path.join(out, "trace.jsonl")
        row["diff"] = timed([tool, "diff", trace, trace], scratch)
    if "--browser" in options:
        row["browser"] = browse(os.path.join(out, "index.html"), scratch)
    return row


def size(n):
    for unit, scale in (("MB", 1 << 20), ("KB", 1 << 10)):
        if n >= scale:
            return f"{n / scale:.1f} {unit}"
    return f"{n} B"


def main():
    args = sys.argv[1:]
    if "--empty-page" in args:
        # What Chromium costs before any page's script: the floor under the browser column.
        with tempfile.TemporaryDirectory() as scratch:
            page = os.path.join(scratch, "empty.html")
            with open(page, "w") as f:
                f.write("<!doctype html><title>empty</title>\n")
            seconds, rss = browse(page, scratch)
        print(f"An empty page in Chromium: {seconds:.1f} s, {size(rss)}.")
        return
    flags = ("--browser", "--clicks", "--journal", "--diff")
    options = [a for a in args if a in flags]
    args = [a for a in args if a not in flags]
    tool = args[0] if args else "build/default/tools/replay/tolvarin-replay"
    counts = [int(a) for a in args[1:]] or [250, 1000, 2500, 10000]
    with tempfile.TemporaryDirectory() as scratch:
        rows = [measure(tool, n, scratch, options) for n in counts]
    diff = "--diff" in options
    browser = "--browser" in options
    extra = (" diff | diff's peak memory |" if diff else "") + (" page in Chromium |" if browser else "")
    print("| steps | scenario | time | peak memory | trace.jsonl | index.html |" + extra)
    print("|---|---|---|---|---|---|" + ("---|---|" if diff else "") + ("---|" if browser else ""))
    for r in rows:
        line = (f"| {r['steps']} | {size(r['scenario'])} | {r['seconds']:.2f} s | {size(r['rss'])} | "
                f"{size(r['trace'])} | {size(r['page'])} |")
        if diff:
            line += f" {r['diff'][0]:.2f} s | {size(r['diff'][1])} |"
        if browser:
            line += f" {r['browser'][0]:.1f} s, {size(r['browser'][1])} |"
        print(line)

if __name__ == "__main__":
    main()
