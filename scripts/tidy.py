#!/usr/bin/env python3
"""Runs clang-tidy (.clang-tidy) over the project's sources, with the compile
commands of a configured build tree, and fails when it finds anything or when
clang-tidy cannot run.

    scripts/tidy.sh [build-dir]     default: build/default

Each finding is printed once (a header seen from many sources is reported
once), followed by the count. CLANG_TIDY names another clang-tidy binary.

A source's result is kept in <build-dir>/tidy-cache/, under a key made of
clang-tidy's version, the .clang-tidy files, the checks asked for, the
source's compile commands and the content of the source and of every project
header it includes: a run after a small change checks again only the sources
that change reaches. A result is kept only when clang-tidy ran to its end.

The tests, benchmarks and fuzzers are checked a few at a time: the sources of
one program with one compile command are included, up to eight together, by
a generated file (<build-dir>/tidy-groups/), so that GoogleTest and the other
headers they share are parsed once for the group rather than once for each
(a third of the time for the whole run). The sanitize, wasm and windows
builds compile them the same way, as unity builds, so a group compiles as
they do; a group clang-tidy cannot check is checked again one source at a
time, and each source's findings are reported under its own name.

Exit status: 0 clean, 1 findings, 2 clang-tidy missing, crashed or failed on
a source (named), or nothing to check.
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# The project's own translation units: every compiled file under these
# folders, none under build/.
PROJECT_DIRS = ("host", "agent", "services", "module", "testing", "tools", "tests", "bench", "fuzz")
# The tests, benchmarks and fuzzers get every check but the static analyzer:
# it spends nine tenths of the time there, walking GoogleTest's macros, and
# the faults it looks for are what the sanitizer build's run of the same
# tests reports.
DRIVER_DIRS = ("tests", "bench", "fuzz", "tools/replay/tests")
DRIVER_ARGS = ["--checks=-clang-analyzer-*"]
# Sources of a program checked together (the unity builds' batch size).
GROUP_SIZE = 8
FINDING = re.compile(r"^[^ ]+:[0-9]+:[0-9]+: (warning|error):")
# A group that does not compile as one (two sources defining one name):
# its sources are checked one at a time instead.
COMPILE_ERROR = re.compile(r"^[^ ]+:[0-9]+:[0-9]+: error: .*\[clang-diagnostic-error\]$", re.MULTILINE)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def fail(message, status=2):
    print(f"tidy: {message}", file=sys.stderr)
    sys.exit(status)


def relative(path):
    text = str(path)
    prefix = str(ROOT) + os.sep
    return text[len(prefix):] if text.startswith(prefix) else text


def under(path, folders):
    rel = relative(path)
    return any(rel == folder or rel.startswith(folder + "/") for folder in folders)


def entry_arguments(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def program_of(entry):
    """The program (CMake's object directory) a compile command builds for."""
    args = entry_arguments(entry)
    for flag, value in zip(args, args[1:]):
        if flag == "-o":
            return value.split(".dir/")[0] if ".dir/" in value else str(Path(value).parent)
    return ""


def group_arguments(entry):
    """The compile command of `entry` without its source and its outputs:
    what the sources of one group share."""
    args = entry_arguments(entry)
    kept = []
    skip = False
    for arg in args:
        if skip:
            skip = False
        elif arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif arg not in ("-MD", "-MMD", entry["file"]):
            kept.append(arg)
    return kept


def ere_literal(text):
    """`text` as a POSIX extended regular expression matching only itself."""
    return "".join("\\" + c if c in ".[]()*+?{}|^$\\" else c for c in text)


def include_dirs(entry):
    """The quoted and -I include directories of a compile command (system
    directories are left out: their headers change with the machine, not
    with the project)."""
    dirs = []
    args = entry_arguments(entry)
    base = Path(entry.get("directory", "."))
    i = 0
    while i < len(args):
        arg = args[i]
        for flag in ("-I", "-iquote"):
            if arg == flag and i + 1 < len(args):
                dirs.append(base / args[i + 1])
                i += 1
            elif arg.startswith(flag) and len(arg) > len(flag):
                dirs.append(base / arg[len(flag):])
        i += 1
    return dirs


class Includes:
    """The project headers a source reaches through #include, found by
    reading them (every include counts, conditional or not: a key may change
    more often than needed, never less)."""

    def __init__(self):
        self._direct = {}

    def direct(self, path):
        if path not in self._direct:
            try:
                text = path.read_text(encoding="utf-8", errors="replace")
            except OSError:
                text = ""
            self._direct[path] = INCLUDE.findall(text)
        return self._direct[path]

    def reached(self, source, dirs):
        seen = set()
        pending = [source]
        while pending:
            current = pending.pop()
            for kind, name in self.direct(current):
                candidates = ([current.parent] if kind == '"' else []) + dirs
                for folder in candidates:
                    found = (folder / name).resolve()
                    if found.is_file():
                        if found not in seen and found != source:
                            seen.add(found)
                            pending.append(found)
                        break
        return sorted(seen)


def file_digest(path):
    try:
        return hashlib.sha256(path.read_bytes()).hexdigest()
    except OSError:
        return "missing"


def main():
    build_dir = Path(sys.argv[1] if len(sys.argv) > 1 else "build/default")
    if not build_dir.is_absolute():
        build_dir = ROOT / build_dir
    database = build_dir / "compile_commands.json"
    if not database.is_file():
        fail(f"no {relative(database)}; configure that build first (cmake --preset default)")
    clang_tidy = os.environ.get("CLANG_TIDY", "clang-tidy")

    # clang-tidy must run at all: a missing binary is a failure, not a clean run.
    try:
        version = subprocess.run([clang_tidy, "--version"], capture_output=True, text=True, check=False)
    except OSError as error:
        fail(f"cannot run {clang_tidy}: {error.strerror}; install clang-tidy or set CLANG_TIDY")
    if version.returncode != 0:
        fail(f"{clang_tidy} --version exits {version.returncode}: {version.stderr.strip()[-300:]}")

    entries = {}
    for entry in json.loads(database.read_text(encoding="utf-8")):
        path = Path(entry["file"])
        if not path.is_absolute():
            path = Path(entry.get("directory", ".")) / path
        path = path.resolve()
        if under(path, PROJECT_DIRS) and not under(path, ("build",)):
            entries.setdefault(path, []).append(entry)
    if not entries:
        fail(f"no project sources in {relative(database)}")

    # Walked with build/ and node_modules/ left out: a build may be writing
    # there while clang-tidy runs.
    configs = []
    for folder, subfolders, files in os.walk(ROOT):
        subfolders[:] = sorted(d for d in subfolders if d not in ("build", "node_modules", ".git"))
        if ".clang-tidy" in files:
            configs.append(Path(folder) / ".clang-tidy")
    common = hashlib.sha256()
    common.update(version.stdout.encode())
    common.update(str(Path(clang_tidy).resolve() if os.sep in clang_tidy else clang_tidy).encode())
    # How the sources are grouped and filtered is this script's: a result
    # made by another version of it is not reused.
    common.update(file_digest(Path(__file__).resolve()).encode())
    for config in configs:
        common.update(relative(config).encode() + b"\0" + file_digest(config).encode())

    includes = Includes()

    def key_of(unit, extra):
        digest = common.copy()
        digest.update(json.dumps(extra).encode())
        for source in unit:
            dirs = []
            for entry in entries[source]:
                digest.update(entry.get("directory", "").encode() + b"\0")
                digest.update(json.dumps(entry_arguments(entry)).encode() + b"\0")
                dirs.extend(d for d in include_dirs(entry) if d not in dirs)
            digest.update(str(source).encode() + b"\0" + file_digest(source).encode())
            for header in includes.reached(source, dirs):
                digest.update(str(header).encode() + b"\0" + file_digest(header).encode())
        return digest.hexdigest()

    cache = build_dir / "tidy-cache"
    cache.mkdir(exist_ok=True)
    group_files = {}

    # The drivers' groups: sources of one program compiled alike, in order.
    groups_dir = build_dir / "tidy-groups"
    groups_dir.mkdir(exist_ok=True)
    configured = re.search(r"^HeaderFilterRegex:\s*'([^']*)'", (ROOT / ".clang-tidy").read_text(encoding="utf-8"),
                           re.MULTILINE)
    # A group's sources are its headers: their findings are shown as a
    # source's would be; the generated file's own (its #include of .cpp
    # files) are left out below.
    group_filter = (f"({configured.group(1)})|" if configured else "") + f"^{ere_literal(str(ROOT))}/.*\\.cpp$"
    by_program = {}
    units = []
    for source in sorted(entries, key=lambda s: (under(s, DRIVER_DIRS), str(s))):
        if under(source, DRIVER_DIRS) and len(entries[source]) == 1:
            entry = entries[source][0]
            shared = (entry.get("directory", ""), program_of(entry), json.dumps(group_arguments(entry)))
            by_program.setdefault(shared, []).append(source)
        else:
            units.append((source,))
    group_entries = []
    for (directory, _, arguments), members in sorted(by_program.items()):
        for first in range(0, len(members), GROUP_SIZE):
            unit = tuple(members[first:first + GROUP_SIZE])
            units.append(unit)
            if len(unit) > 1:
                name = hashlib.sha256("\0".join(map(str, unit)).encode()).hexdigest()[:16]
                group = groups_dir / f"{name}.cpp"
                text = "// Generated by scripts/tidy.py: sources checked together.\n" + "".join(
                    f'#include "{source}"\n' for source in unit)
                if not group.is_file() or group.read_text(encoding="utf-8") != text:
                    group.write_text(text, encoding="utf-8")
                group_entries.append({"directory": directory, "file": str(group),
                                      "arguments": json.loads(arguments) + [str(group)]})
                group_files[unit] = group
    (groups_dir / "compile_commands.json").write_text(json.dumps(group_entries, indent=1), encoding="utf-8")

    def run_tidy(database_dir, extra, path):
        try:
            run = subprocess.run([clang_tidy, "-p", str(database_dir), "--quiet", *extra, str(path)],
                                 capture_output=True, text=True, errors="replace", check=False)
        except OSError as error:
            return "", f"cannot run {clang_tidy}: {error.strerror}"
        status = run.returncode
        if status < 0 or status >= 128:
            how = f"signal {-status}" if status < 0 else f"exit {status}"
            problem = f"clang-tidy crashed ({how}) on {relative(path)}"
        elif status != 0 and not any(FINDING.match(line) for line in run.stdout.splitlines()):
            problem = f"clang-tidy failed (exit {status}) on {relative(path)}"
        else:
            return run.stdout, None
        tail = "\n".join(run.stderr.strip().splitlines()[-8:])
        return run.stdout, f"{problem}\n{tail}" if tail else problem

    def check(unit):
        """(key, output, problems, sources reused) of one source or group."""
        extra = DRIVER_ARGS if under(unit[0], DRIVER_DIRS) else []
        key = key_of(unit, extra)
        kept = cache / f"{key}.out"
        if kept.is_file():
            return [key], kept.read_text(encoding="utf-8"), [], len(unit)
        if unit in group_files:
            output, problem = run_tidy(groups_dir, [*extra, f"--header-filter={group_filter}"], group_files[unit])
            if problem or COMPILE_ERROR.search(output):
                # What a group cannot tell, each of its sources alone does.
                results = [check((source,)) for source in unit]
                return ([k for r in results for k in r[0]], "".join(r[1] for r in results),
                        [p for r in results for p in r[2]], sum(r[3] for r in results))
        else:
            output, problem = run_tidy(build_dir, extra, unit[0])
            if problem:
                return [key], output, [problem], 0
        # Written whole, then renamed: a run stopped halfway leaves no
        # partial result behind.
        partial = kept.with_suffix(".partial")
        partial.write_text(output, encoding="utf-8")
        partial.replace(kept)
        return [key], output, [], 0

    # The library first: its sources take the longest.
    jobs = max(1, len(os.sched_getaffinity(0)))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(check, units))

    used = {f"{key}.out" for keys, _, _, _ in results for key in keys}
    for stale in cache.iterdir():
        if stale.name not in used:
            stale.unlink()
    for stale in groups_dir.glob("*.cpp"):
        if stale not in group_files.values():
            stale.unlink()

    findings = set()
    problems = []
    reused = 0
    generated = str(groups_dir) + os.sep
    for _, output, unit_problems, unit_reused in results:
        reused += unit_reused
        problems.extend(unit_problems)
        for line in output.splitlines():
            if FINDING.match(line) and not line.startswith(generated):
                findings.add(line.replace(str(ROOT) + os.sep, "", 1) if line.startswith(str(ROOT)) else line)
    sources = entries
    for line in sorted(findings):
        print(line)
    summary = f"{len(sources)} sources ({reused} unchanged, from {relative(cache)})"
    if problems:
        for problem in problems:
            print(f"tidy: {problem}", file=sys.stderr)
        fail(f"clang-tidy did not check {len(problems)} of {summary}")
    if findings:
        print(f"tidy: {len(findings)} findings in {summary}")
        return 1
    print(f"tidy: no findings in {summary}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
