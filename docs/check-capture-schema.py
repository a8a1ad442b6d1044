#!/usr/bin/env python3
"""Checks the capture schema: that it is a valid JSON Schema, that every line
of the captures the library writes passes it, that each capture's lines come
as the format says (the header first, its count of lines, events rising by
one), and that lines no recorder writes fail it.

    check-capture-schema.py <schema> <folder> -- <command...>

runs the command with TOLVARIN_CAPTURE_SAMPLES=<folder>, where it leaves the
captures, then checks every *.jsonl there.
"""
import glob
import json
import os
import subprocess
import sys

try:
    import jsonschema
except ImportError:
    sys.exit("check-capture-schema: python3-jsonschema is missing (bash scripts/setup.sh installs it)")

# Lines the schema must refuse, each with what is wrong with it.
INVALID = [
    ('{"format":"tolvarin-capture","version":1,"kept":0,"recorded":0}', "a version of another meaning"),
    ('{"format":"tolvarin-capture","version":3,"kept":0,"recorded":0}', "a version no reader knows"),
    ('{"format":"tolvarin-scenario","version":1,"kept":0,"recorded":0}', "another format"),
    ('{"event":0,"agent":1,"operation":"Construct","arguments":[],"calls":[],"result":[]}', "event 0"),
    ('{"event":1,"agent":1,"operation":"Fly","arguments":[],"calls":[],"result":[]}', "an unknown operation"),
    ('{"event":1,"agent":1,"operation":"Construct","arguments":[],"calls":'
     '[{"service":"GetNothing","in":[],"out":[]}],"result":[]}', "an unknown service"),
    ('{"event":1,"agent":1,"operation":"Construct","arguments":[],"calls":'
     '[{"service":"GetSnapGrid","in":[],"out":[],"status":0,"raised":true}],"result":[]}', "a status and a raise"),
    ('{"event":1,"agent":1,"operation":"Construct","arguments":[[[1]]],"calls":[],"result":[]}', "a list in a list"),
    ('{"event":1,"agent":1,"operation":"Construct","arguments":[{"object":0}],"calls":[],"result":[]}', "object 0"),
    ('{"event":1,"agent":1,"operation":"Construct","arguments":[],"calls":[]}', "no result"),
]


def check_capture(validator, path):
    problems = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    else:
        problems.append("the last line has no newline")
    records = []
    for number, line in enumerate(lines, 1):
        record = json.loads(line)
        for error in validator.iter_errors(record):
            where = "/" + "/".join(str(p) for p in error.absolute_path)
            problems.append(f"line {number}: at {where}: {error.message[:200]}")
        records.append(record)
    if not records or "format" not in records[0]:
        return problems + ["the first line is no header"]
    calls = records[1:]
    if records[0]["kept"] != len(calls):
        problems.append(f"the header keeps {records[0]['kept']} lines, the file has {len(calls)}")
    for before, after in zip(calls, calls[1:]):
        if after.get("event") != before.get("event", 0) + 1:
            problems.append(f"event {after.get('event')} follows {before.get('event')}")
    return problems


def main(schema_path, folder, command):
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    os.makedirs(folder, exist_ok=True)
    for old in glob.glob(os.path.join(folder, "*.jsonl")):
        os.remove(old)
    run = subprocess.run(command, env=dict(os.environ, TOLVARIN_CAPTURE_SAMPLES=folder), check=False)
    failed = 0
    if run.returncode != 0:
        print(f"check-capture-schema: {' '.join(command)} exited with {run.returncode}")
        failed += 1
    captures = sorted(glob.glob(os.path.join(folder, "*.jsonl")))
    if not captures:
        print(f"check-capture-schema: no captures in {folder}")
        failed += 1
    for path in captures:
        for problem in check_capture(validator, path):
            print(f"check-capture-schema: {path}: {problem}")
            failed += 1
    for line, why in INVALID:
        if validator.is_valid(json.loads(line)):
            print(f"check-capture-schema: the schema takes a line with {why}: {line}")
            failed += 1
    print(f"check-capture-schema: {len(captures)} captures, {len(INVALID)} refused lines, {failed} problems")
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) < 5 or sys.argv[3] != "--":
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[4:]))
