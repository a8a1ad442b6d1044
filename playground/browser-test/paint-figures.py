#!/usr/bin/env python3
"""Input to paint from several runs of the playground's browser test, for
docs/playground.md: runs `ctest --preset wasm -R playground_browser` RUNS
times (5 unless told), takes the table each run prints (its lines
"figure: "), and prints that table with each figure the median of the runs,
then how far the runs parted (each CPU rate's p95 over the runs and the rows)
and the machine's load average before and after.

    python3 playground/browser-test/paint-figures.py [RUNS]

Pin it as the figures block's command says (taskset); the test's own pins
are none.
"""
import os
import re
import subprocess
import sys
import textwrap
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
NUMBER = re.compile(r"\d[\d,]*(?:\.\d+)?")


def one_run():
    result = subprocess.run(["ctest", "--preset", "wasm", "-R", "^playground_browser$", "-V"], cwd=ROOT,
                            capture_output=True, text=True)
    if result.returncode != 0 or "100% tests passed" not in result.stdout:
        sys.stderr.write(result.stdout[-4000:] + result.stderr[-2000:])
        sys.exit("paint-figures: the browser test failed or did not run")
    rows = [line.split("figure: ", 1)[1] for line in result.stdout.splitlines() if "figure: " in line]
    if len(rows) < 3:
        sys.exit("paint-figures: the browser test printed no table of figures")
    return [[cell.strip() for cell in row.strip().strip("|").split("|")] for row in rows]


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def merged(cells):
    """One cell of the runs, its numbers the medians of theirs, written as the first run wrote them."""
    numbers = [[float(n.replace(",", "")) for n in NUMBER.findall(cell)] for cell in cells]
    if not numbers[0] or any(len(n) != len(numbers[0]) for n in numbers):
        return cells[0]
    values = iter(median([n[i] for n in numbers]) for i in range(len(numbers[0])))

    def written(match):
        text = match.group(0)
        decimals = len(text.split(".")[1]) if "." in text else 0
        return f"{next(values):,.{decimals}f}" if "," in text else f"{next(values):.{decimals}f}"

    return NUMBER.sub(written, cells[0])


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    load_before = os.getloadavg()[0]
    runs = [one_run() for _ in range(count)]
    load_after = os.getloadavg()[0]
    header, rule, body = runs[0][0], runs[0][1], runs[0][2:]
    if any(run[0] != header or len(run) != len(runs[0]) for run in runs):
        sys.exit("paint-figures: the runs printed different tables")
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join(rule) + "|")
    for index in range(len(body)):
        print("| " + " | ".join(merged([run[2 + index][c] for run in runs]) for c in range(len(header))) + " |")
    p95 = header.index("p95")
    spread = []
    for rate in sorted({row[0] for row in body}, key=lambda r: float(r.rstrip("x"))):
        values = [float(NUMBER.search(run[2 + i][p95]).group(0)) for run in runs
                  for i, row in enumerate(body) if row[0] == rate]
        spread.append(f"{min(values):.1f} to {max(values):.1f} ms at {rate}")
    print()
    print(textwrap.fill(f"Medians of {count} runs of the test, one after the other; p95 over the runs and the "
                        f"rows: {', '.join(spread)}. The load average {load_before:.1f} before, {load_after:.1f} "
                        "after.", 76))


if __name__ == "__main__":
    main()
