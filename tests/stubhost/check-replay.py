#!/usr/bin/env python3
"""Checks that tolvarin-replay, replaying a capture the stub host recorded,
gave what the agent gave under the stub host (scripts/consumer-test.sh
stub-host).

  check-replay.py RESULTS TRACE

RESULTS is the stub run's results.jsonl: one line per public call of the
gesture, its "op" and what the call gave back ("result", or "raised" for a
pointer event). TRACE is the replay's trace.jsonl. Each step of the trace
must be the call of the same line, with the same result: numbers bit for
bit (-0 is not 0), statuses by name; a raised error is a step with an
"exception". The pointer events over an object must carry the agent's
reasons ("why"), which the page shows. Exits 1 naming the first difference.
"""
import json
import math
import struct
import sys


def same(a, b):
    if isinstance(a, bool) or isinstance(b, bool):
        return a is b
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        # Bit for bit: the stub writes 17 significant digits, the trace the
        # shortest text that reads back; both parse to the double written.
        x, y = float(a), float(b)
        if math.isnan(x) or math.isnan(y):
            return math.isnan(x) and math.isnan(y)
        return struct.pack("<d", x) == struct.pack("<d", y)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same(p, q) for p, q in zip(a, b))
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    return a == b


def main(results_path, trace_path):
    with open(results_path, encoding="utf-8") as f:
        results = [json.loads(line) for line in f if line.strip()]
    with open(trace_path, encoding="utf-8") as f:
        trace = [json.loads(line) for line in f if line.strip()]
    if len(results) != len(trace):
        return f"the stub run made {len(results)} calls, the replay {len(trace)} steps"
    reasons = 0
    for number, (expected, step) in enumerate(zip(results, trace), start=1):
        where = f"step {number} ({expected['op']})"
        if step.get("op") != expected["op"]:
            return f"{where}: the replay's step is {step.get('op')!r}"
        if "result" in expected:
            got = {k: v for k, v in step.get("result", {}).items() if k in expected["result"]}
            if not same(expected["result"], got):
                return f"{where}: the stub run gave {json.dumps(expected['result'])}, the replay {json.dumps(got)}"
        if expected["op"] == "pointer":
            if expected["raised"] != ("exception" in step):
                return f"{where}: raised {expected['raised']} under the stub, the replay's exception: {step.get('exception')}"
            if not expected["raised"]:
                if not step.get("why"):
                    return f"{where}: the replay's trace has none of the agent's reasons"
                reasons += 1
    if reasons == 0:
        return "the gesture has no pointer event with the agent's reasons"
    return None


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: check-replay.py RESULTS TRACE")
    difference = main(sys.argv[1], sys.argv[2])
    if difference:
        print(f"check-replay: {difference}", file=sys.stderr)
        sys.exit(1)
