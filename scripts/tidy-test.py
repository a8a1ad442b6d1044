#!/usr/bin/env python3
"""Tests tidy.py against a stand-in clang-tidy, in a small tree of its own:
a clang-tidy that is missing, crashes or fails fails the run and is named
with the source; findings fail it; results are kept and reused only while
the compile command and the content (the source's and its headers') stay;
the tests' sources of one program are checked together, and one at a time
when the group cannot be checked.

  tidy-test.py <source dir>
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# The stand-in: STANDIN_MODE applies to the sources whose path ends with
# STANDIN_ONLY (all when unset); the others are clean. Every run on a source
# is logged with its arguments.
STANDIN = r'''#!/usr/bin/env python3
import os, re, sys
if sys.argv[1:] == ["--version"]:
    print("stand-in clang-tidy 1")
    sys.exit(0)
source = sys.argv[-1]
# A group of sources: the generated file that includes them, whose own
# #include lines draw a finding of their own.
members = [source]
grouped = "/tidy-groups/" in source
if grouped:
    members = re.findall(r'#include "([^"]+)"', open(source).read())
    print(source + ":2:10: warning: suspicious #include of file with '.cpp' extension [bugprone-suspicious-include]")
with open(os.environ["STANDIN_LOG"], "a") as log:
    log.write(" ".join(sys.argv[1:]) + (" MEMBERS " + "+".join(members) if grouped else "") + "\n")
mode = os.environ.get("STANDIN_MODE", "clean")
hits = [m for m in members if m.endswith(os.environ.get("STANDIN_ONLY", ""))]
if not hits or (mode == "clash" and not grouped):
    mode = "clean"
if mode == "exit134":
    sys.exit(134)
if mode == "abort":
    os.abort()
if mode == "fail":
    print("Error while processing " + source, file=sys.stderr)
    sys.exit(1)
if mode == "clash":
    print(hits[0] + ":1:5: error: redefinition of 'Helper' [clang-diagnostic-error]")
    sys.exit(1)
if mode == "finding":
    for hit in hits:
        print(hit + ":3:1: warning: something to fix [bugprone-probe]")
        print("int x;")
sys.exit(0)
'''


class Tree:
    def __init__(self, scratch, source, grouped=False):
        self.root = Path(scratch) / "tree"
        shutil.rmtree(self.root, ignore_errors=True)
        (self.root / "scripts").mkdir(parents=True)
        shutil.copy(source / "scripts" / "tidy.py", self.root / "scripts" / "tidy.py")
        shutil.copy(source / ".clang-tidy", self.root / ".clang-tidy")
        self.write("agent/a.cpp", '#include "a.h"\n#include "b.h"\nint A() { return B(); }\n')
        self.write("agent/a.h", "int A();\n")
        self.write("agent/b.h", "inline int B() { return 1; }\n")
        self.write("tests/t.cpp", '#include "a.h"\nint T() { return A(); }\n')
        self.build = self.root / "build" / "probe"
        self.build.mkdir(parents=True)
        self.commands = {"agent/a.cpp": "c++ -O2 -c", "tests/t.cpp": "c++ -O2 -c"}
        if grouped:
            # A second source of the same program, compiled alike: the two
            # are checked together.
            self.write("tests/u.cpp", '#include "a.h"\nint U() { return A(); }\n')
            self.commands["tests/u.cpp"] = "c++ -O2 -c"
        self.write_database()
        self.standin = Path(scratch) / "clang-tidy-standin"
        self.standin.write_text(STANDIN)
        self.standin.chmod(0o755)
        self.log = Path(scratch) / "standin.log"

    def write(self, path, text):
        (self.root / path).parent.mkdir(parents=True, exist_ok=True)
        (self.root / path).write_text(text)

    def write_database(self):
        entries = [{"directory": str(self.build), "file": str(self.root / path),
                    "command": f"{command} -I{self.root}/agent {self.root / path}"}
                   for path, command in self.commands.items()]
        (self.build / "compile_commands.json").write_text(json.dumps(entries))

    def run(self, mode="clean", only="", clang_tidy=None):
        self.log.write_text("")
        env = dict(os.environ, STANDIN_MODE=mode, STANDIN_ONLY=only, STANDIN_LOG=str(self.log),
                   CLANG_TIDY=str(clang_tidy or self.standin))
        result = subprocess.run([sys.executable, str(self.root / "scripts" / "tidy.py"), str(self.build)],
                                capture_output=True, text=True, env=env)
        runs = [line for line in self.log.read_text().splitlines() if line]
        return result.returncode, result.stdout + result.stderr, runs


def checked(runs):
    """The sources each run checked: a group's as "t.cpp+u.cpp"."""
    return sorted("+".join(Path(m).name for m in line.split(" MEMBERS ")[1].split("+")) if " MEMBERS " in line
                  else Path(line.split()[-1]).name for line in runs)


def main():
    source = Path(sys.argv[1])
    failures = []

    def expect(name, ok, report):
        print(("ok: " if ok else "FAILED: ") + name)
        if not ok:
            failures.append(name)
            print("  " + report.replace("\n", "\n  "))

    with tempfile.TemporaryDirectory() as scratch:
        # A clang-tidy that does not check a source: the status and what the
        # report must say; nothing of such a run is kept.
        cases = [
            ("missing", dict(clang_tidy=Path(scratch) / "no-such-clang-tidy"), 2, "cannot run"),
            ("exits 134 on every source", dict(mode="exit134"), 2,
             "clang-tidy crashed (exit 134) on agent/a.cpp"),
            ("killed by a signal on one source", dict(mode="abort", only="tests/t.cpp"), 2,
             "clang-tidy crashed (signal 6) on tests/t.cpp"),
            ("fails without a finding", dict(mode="fail", only="agent/a.cpp"), 2,
             "clang-tidy failed (exit 1) on agent/a.cpp"),
            ("a finding", dict(mode="finding", only="agent/a.cpp"), 1,
             "agent/a.cpp:3:1: warning: something to fix [bugprone-probe]"),
        ]
        for name, options, status, expected in cases:
            tree = Tree(scratch, source)
            got, report, _ = tree.run(**options)
            expect(name, got == status and expected in report,
                   f"status {got} (expected {status} and {expected!r}):\n{report}")
            # Nothing of a failing run stands in for a check: the next run,
            # with a sound clang-tidy, checks every source but what was clean.
            if status == 2 and name != "missing":
                got, report, runs = tree.run()
                failed = {"exits 134 on every source": ["a.cpp", "t.cpp"],
                          "killed by a signal on one source": ["t.cpp"],
                          "fails without a finding": ["a.cpp"]}[name]
                expect(f"{name}: checked again next time", got == 0 and checked(runs) == failed,
                       f"status {got}, checked {checked(runs)} (expected {failed}):\n{report}")

        tree = Tree(scratch, source)
        got, report, runs = tree.run()
        expect("a clean run checks every source", got == 0 and checked(runs) == ["a.cpp", "t.cpp"],
               f"status {got}, checked {checked(runs)}:\n{report}")
        analyzer = {Path(line.split()[-1]).name: "--checks=-clang-analyzer-*" in line.split() for line in runs}
        expect("the tests are checked without the analyzer, the library with it",
               analyzer == {"a.cpp": False, "t.cpp": True}, f"analyzer off: {analyzer}")

        # What changes, and the sources checked again.
        def touch_source(t):
            t.write("agent/a.cpp", '#include "a.h"\n#include "b.h"\nint A() { return B() + 1; }\n')

        def touch_private_header(t):
            t.write("agent/b.h", "inline int B() { return 2; }\n")

        def touch_shared_header(t):
            t.write("agent/a.h", "int A() noexcept;\n")

        def change_command(t):
            t.commands["agent/a.cpp"] = "c++ -O2 -DPROBE -c"
            t.write_database()

        def change_config(t):
            t.write(".clang-tidy", (t.root / ".clang-tidy").read_text() + "\n# changed\n")

        changes = [
            ("nothing", lambda t: None, []),
            ("the source", touch_source, ["a.cpp"]),
            ("a header only the source includes", touch_private_header, ["a.cpp"]),
            ("a header both include", touch_shared_header, ["a.cpp", "t.cpp"]),
            ("the source's compile command", change_command, ["a.cpp"]),
            (".clang-tidy", change_config, ["a.cpp", "t.cpp"]),
        ]
        for name, change, expected in changes:
            change(tree)
            got, report, runs = tree.run()
            expect(f"after a change of {name}, checked again: {expected}", got == 0 and checked(runs) == expected,
                   f"status {got}, checked {checked(runs)}:\n{report}")

        # A finding kept in the cache still fails the run.
        tree = Tree(scratch, source)
        tree.run(mode="finding", only="agent/a.cpp")
        got, report, runs = tree.run(mode="finding", only="agent/a.cpp")
        expect("a kept finding fails the next run too", got == 1 and not runs and "something to fix" in report,
               f"status {got}, checked {checked(runs)}:\n{report}")

        # Sources of one program compiled alike are checked together; what
        # the group cannot tell, each source alone does.
        group_cases = [
            ("a clean group", {}, 0, ["a.cpp", "t.cpp+u.cpp"], None),
            ("a finding in a group's second source", dict(mode="finding", only="tests/u.cpp"), 1,
             ["a.cpp", "t.cpp+u.cpp"], "tests/u.cpp:3:1: warning: something to fix [bugprone-probe]"),
            ("a group that does not compile as one", dict(mode="clash", only="tests/u.cpp"), 0,
             ["a.cpp", "t.cpp", "t.cpp+u.cpp", "u.cpp"], None),
            ("a group that crashes on one source", dict(mode="abort", only="tests/u.cpp"), 2,
             ["a.cpp", "t.cpp", "t.cpp+u.cpp", "u.cpp"], "clang-tidy crashed (signal 6) on tests/u.cpp"),
        ]
        for name, options, status, expected_runs, expected in group_cases:
            tree = Tree(scratch, source, grouped=True)
            got, report, runs = tree.run(**options)
            ok = got == status and checked(runs) == expected_runs and (expected is None or expected in report)
            # The generated file's own finding (its #include of sources) is never reported.
            ok = ok and "suspicious #include" not in report
            expect(name, ok, f"status {got} (expected {status}), checked {checked(runs)} "
                             f"(expected {expected_runs}):\n{report}")

        # A group is checked again as a whole when one of its sources changes.
        tree = Tree(scratch, source, grouped=True)
        tree.run()
        tree.write("tests/u.cpp", '#include "a.h"\nint U() { return A() + 1; }\n')
        got, report, runs = tree.run()
        expect("after a change of a group's source, the group is checked again",
               got == 0 and checked(runs) == ["t.cpp+u.cpp"], f"status {got}, checked {checked(runs)}:\n{report}")

    if failures:
        print(f"tidy-test: {len(failures)} failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
