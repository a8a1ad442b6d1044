#!/usr/bin/env python3
"""Tests check-facts.py: on a copy of the files it reads, the tree as it is
agrees, and each kind of drift is reported with the statement it concerns.

  check-facts-test.py <source dir>
"""
import json
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

FILES = ["CMakePresets.json", "README.md", "CONTRIBUTING.md", "scripts/test.sh", "scripts/setup.sh",
         "scripts/consumer-test.sh"]


def tracked(source):
    """The tree's files: git's list, or a walk without build trees."""
    listed = subprocess.run(["git", "-C", str(source), "ls-files"], capture_output=True, text=True)
    if listed.returncode == 0 and listed.stdout:
        return [line for line in listed.stdout.splitlines() if (source / line).is_file()]
    return [str(p.relative_to(source)) for p in source.rglob("*")
            if p.is_file() and p.relative_to(source).parts[0] not in ("build", ".git")
            and "node_modules" not in p.parts]


def add_file(path):
    def mutate(root):
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_text("")
    return mutate


def set_block(path, name, text, command=None):
    def mutate(root):
        figures = Path(__file__).with_name("figures.py")
        given = ["--command", command] if command else []
        subprocess.run([sys.executable, str(figures), "--root", str(root), "set", path, name, "--commit", "0123456789ab",
                        "--date", "2027-01-04"] + given, input=text, text=True, check=True, capture_output=True)
    return mutate


def first_block(path):
    """The name of the first figures block of `path` in the source tree."""
    for line in (SOURCE / path).read_text().splitlines():
        if line.startswith("<!-- figures: ") and line != "<!-- figures: end -->":
            return line[len("<!-- figures: "):].split(";")[0]
    raise SystemExit(f"check-facts-test: {path} has no figures block; update this test")


def remove_file(path):
    def mutate(root):
        (root / path).unlink()
    return mutate


def add_preset(root):
    presets = json.loads((root / "CMakePresets.json").read_text())
    presets["configurePresets"].append({"name": "probe", "inherits": "default", "binaryDir": "${sourceDir}/build/probe"})
    (root / "CMakePresets.json").write_text(json.dumps(presets))


def replace(path, old, new):
    def mutate(root):
        text = (root / path).read_text()
        if old not in text:
            raise SystemExit(f"check-facts-test: {path} no longer holds {old!r}; update this test")
        (root / path).write_text(text.replace(old, new, 1))
    return mutate


def replace_last(path, old, new):
    def mutate(root):
        text = (root / path).read_text()
        if old not in text:
            raise SystemExit(f"check-facts-test: {path} no longer holds {old!r}; update this test")
        head, _, tail = text.rpartition(old)
        (root / path).write_text(head + new + tail)
    return mutate


# Each drift, and what the report must say.
CASES = [
    ("a preset without a row", add_preset, "the preset `probe` of CMakePresets.json has no row"),
    ("a row without a preset", replace("CONTRIBUTING.md", "| `demo` |", "| `demo2` |"),
     "has a row `demo2`, which CMakePresets.json lacks"),
    ("a wrong build directory", replace("CONTRIBUTING.md", "`build/sanitize`", "`build/asan`"),
     "does not name its build directory, `build/sanitize`"),
    ("a wrong build type", replace("CONTRIBUTING.md", "| Debug, `build/sanitize`", "| Release, `build/sanitize`"),
     "the row of `sanitize` does not say its build type, Debug"),
    ("fuzzers unsaid", replace("CONTRIBUTING.md", "the fuzzers, to replay", "to replay"),
     "the row of `sanitize` does not say \"fuzzers\""),
    ("sanitizers claimed", replace("CONTRIBUTING.md", "-O2 with coverage only", "-O2 with AddressSanitizer"),
     "the row of `fuzz` says \"AddressSanitizer\", but TOLVARIN_SANITIZE is not ON"),
    ("presets counted", replace("README.md", "Run the whole test suite (", "Run the whole test suite (both presets, "),
     "\"both presets\": name the presets"),
    ("a preset the test command builds, unsaid", replace("scripts/test.sh", "cmake --preset fuzz >",
                                                         "cmake --preset demo > /dev/null\ncmake --preset fuzz >"),
     "scripts/test.sh uses the preset `demo`; its steps do not name it"),
    ("a step of the test command, unsaid", replace("scripts/test.sh", "bash scripts/check-format.sh\n",
                                                   "bash scripts/check-format.sh\nbash scripts/consumer-test.sh\n"),
     "scripts/test.sh runs `scripts/consumer-test.sh`; its steps do not name it"),
    ("a step said, not run", replace("scripts/test.sh", "bash scripts/fuzz-short.sh 60", "true"),
     "name `scripts/fuzz-short.sh`, which it does not run"),
    ("a package installed, unsaid", replace("scripts/setup.sh", "  clang-format clang-tidy valgrind\n",
                                            "  clang-format clang-tidy valgrind lcov\n"),
     "setup.sh all installs `lcov`; its row does not name it"),
    ("a package said, not installed", replace("scripts/setup.sh", "demo_packages=(cmake ninja-build g++ ",
                                              "demo_packages=(cmake ninja-build "),
     "the row `demo` names `g++`, which setup.sh demo does not install"),
    ("presets counted in docs/", replace("docs/reliability.md", "| component contract |", "| both presets |"),
     "docs/reliability.md:"),
    ("a top-level folder without a row", add_file("packaging/notes.txt"),
     "the folder `packaging/` has no row in \"Where things live\""),
    ("a subfolder without a row where its siblings have one", add_file("tools/probe/probe.sh"),
     "the folder `tools/probe/` has no row"),
    ("a row for a folder that is gone", replace("CONTRIBUTING.md", "| `testing/` |", "| `testing/`, `fixtures/` |"),
     "\"Where things live\" names `fixtures/`, which the tree lacks"),
    ("a path named that is gone", remove_file("tests/support/QORTestFixture.h"),
     "names `tests/support/QORTestFixture.h`, which the tree lacks"),
    ("a file named that is gone", replace("CONTRIBUTING.md", "`DecisionTableTest` holds the sentences,",
                                          "`DecisionTableTest` holds the sentences, `page.js`,"),
     "names the file `page.js`, which the tree lacks"),
    ("a consumer mode unsaid", replace("scripts/consumer-test.sh", "  stub-host)\n", "  stub-host-static)\n    ;;\n  stub-host)\n"),
     "scripts/consumer-test.sh has the mode `stub-host-static`; its paragraph does not name it"),
    ("a consumer mode said that is gone", replace("scripts/consumer-test.sh", "  subproject-strict)\n", "  parent-strict)\n"),
     "names the consumer mode `subproject-strict`, which scripts/consumer-test.sh lacks"),
    ("a measured figure outside a block", replace("docs/reliability.md", "# Reliability", "# Reliability\n\nIt takes 3.5 s."),
     "docs/reliability.md:3: the figure \"3.5 s\" stands outside a figures block"),
    ("a ratio outside a block", replace("README.md", "Run the whole test suite (", "Run the whole test suite (2.4x faster, "),
     "the figure \"2.4x\" stands outside a figures block"),
    ("a block without its end", replace_last("README.md", "<!-- figures: end -->", ""), "has no <!-- figures: end -->"),
    ("a block opened inside another", replace("README.md", "<!-- figures: end -->", ""),
     "a figures block inside the one of line"),
    ("a block that names no command", replace("README.md", "; command: ", "; by: "),
     "a figures header without its name, command, commit (a hash) and date"),
    ("a rate outside a block in the house guide", replace("CONTRIBUTING.md", "\n## Commits", "\nIt reads 40 MB/s.\n\n## Commits"),
     "CONTRIBUTING.md:"),
    ("a block whose commit is no hash", replace("README.md", "; commit: ", "; commit: uncommitted "),
     "a figures header without its name, command, commit (a hash) and date"),
    ("a figure exempted in the middle of its line", replace("docs/reliability.md", "# Reliability",
                                                          "# Reliability\n\nIt took 3.5 s <!-- not measured --> here."),
     "docs/reliability.md:3: the figure \"3.5 s\" stands outside a figures block"),
    ("a block given new figures by figures.py", lambda root: set_block("README.md", first_block("README.md"),
                                                                        "| time | 12.5 minutes |\n")(root), None),
    ("a block whose figures were typed by hand", lambda root: set_block(
        "docs/reliability.md", first_block("docs/reliability.md"), "It takes 3.5 s.\n", "unrecorded")(root),
     "names no command that makes its figures (\"unrecorded\")"),
    ("a block that says how its figures were typed", lambda root: set_block(
        "README.md", first_block("README.md"), "It takes 3.5 s.\n", "unrecorded (timed by hand)")(root),
     "names no command that makes its figures (\"unrecorded (timed by hand)\")"),
    ("a consumer mode's test misnamed", replace("CONTRIBUTING.md", "(`consumer.host_sdk`)", "(`consumer.sdk`)"),
     "the mode `host-sdk` runs as `consumer.host_sdk`, not `consumer.sdk`"),
]


def run(checker, root):
    result = subprocess.run([sys.executable, str(checker), str(root)], capture_output=True, text=True)
    return result.returncode, result.stdout


SOURCE = Path(".")


def main():
    global SOURCE
    source = SOURCE = Path(sys.argv[1])
    checker = Path(__file__).with_name("check-facts.py")
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for name, mutate, expected in [("the tree as it is", None, None)] + CASES:
            root = Path(scratch) / "tree"
            shutil.rmtree(root, ignore_errors=True)
            # The files read, and every other file of the tree, empty: the
            # folders and the names are what the checks look at.
            for file in tracked(source):
                (root / file).parent.mkdir(parents=True, exist_ok=True)
                if file in FILES or file.startswith("docs/") and file.endswith(".md"):
                    shutil.copy(source / file, root / file)
                else:
                    (root / file).write_text("")
            if mutate:
                mutate(root)
            status, report = run(checker, root)
            ok = status == 0 if expected is None else status == 1 and expected in report
            print(("ok: " if ok else "FAILED: ") + name)
            if not ok:
                failures += 1
                print(f"  status {status}, expected {'0' if expected is None else '1 and ' + repr(expected)}:\n{report}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
