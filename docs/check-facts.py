#!/usr/bin/env python3
"""Checks what README.md and CONTRIBUTING.md say about things the build knows.

  check-facts.py <source dir>

- CONTRIBUTING.md's table of presets (the one whose header starts with
  "| preset |") has one row per configure preset of CMakePresets.json, and
  each row names the preset's build type, its build directory and its
  compiler (CMAKE_CXX_COMPILER, or the stem of its toolchain file), and says
  "AddressSanitizer", "fuzzers", "benchmarks" (other than as "no ...")
  exactly when the preset turns on TOLVARIN_SANITIZE, TOLVARIN_BUILD_FUZZ,
  TOLVARIN_BUILD_BENCH.
- No document (README.md, CONTRIBUTING.md, docs/*.md) counts the presets
  ("two presets", "both presets"): a count goes stale with the next preset;
  name them.
- The stretch of CONTRIBUTING.md marked "<!-- checked: the steps of
  scripts/test.sh -->" names, in backquotes, exactly the presets scripts/test.sh
  uses (--preset NAME) and the scripts it runs (bash scripts/NAME.sh).
- The stretch of README.md marked "<!-- checked: the packages of
  scripts/setup.sh -->" is a table with a row per mode of setup.sh (`demo`,
  `playground`, `all`) whose backquoted names are the packages
  `setup.sh --list MODE` prints; the `all` row may leave out the demo row's.
- CONTRIBUTING.md's "Where things live" table (its rows' first cells, in
  backquotes) covers every top-level folder of the tree: a folder is covered
  by a row of its own, or when each of its subfolders is; each folder it
  names exists.
- Every file CONTRIBUTING.md names in backquotes exists: a path from the top
  of the tree, or the end of one (`qorsim/QORSimScenes.h`); a bare file name
  (`page.js`) somewhere in the tree. Paths under build/, and those with a
  placeholder (<name>, *) or a space, are not files of the tree.
- In README.md, CONTRIBUTING.md, bench/README.md and docs/*.md every measured figure (a
  time, a rate, a ratio, a percentage) stands in a figures block, whose
  header names the command that made it, the commit and the date
  (docs/figures.py); code and `inline code` aside, and lines that end with
  "<!-- not measured -->" (goals, limits, settings, facts of the world).
  A block whose command is "unrecorded" (figures typed by hand) is refused:
  its figures are made again by a command it names, or go.
- CONTRIBUTING.md's paragraph on scripts/consumer-test.sh names, as
  "`mode` (`consumer.<test>`)", exactly the modes the script's `case`
  handles, each with the CTest test that runs it.

Each stretch ends at "<!-- end -->". Prints each disagreement on a line of
its own and exits 1; exits 0 when everything agrees.
"""
import json
import re
import subprocess
import sys
from pathlib import Path

NUMBER_WORDS = r"(?:one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|both|\d+)"


def configure_presets(root):
    presets = {p["name"]: p for p in json.loads((root / "CMakePresets.json").read_text())["configurePresets"]}

    def resolved(name):
        preset = presets[name]
        merged = {"cacheVariables": {}}
        parents = preset.get("inherits", [])
        for parent in [parents] if isinstance(parents, str) else parents:
            base = resolved(parent)
            merged["cacheVariables"].update(base["cacheVariables"])
            merged.update({k: v for k, v in base.items() if k != "cacheVariables"})
        merged.update({k: v for k, v in preset.items() if k not in ("cacheVariables", "inherits", "hidden")})
        merged["cacheVariables"].update(preset.get("cacheVariables", {}))
        return merged

    return {name: resolved(name) for name, p in presets.items() if not p.get("hidden")}


def cache_on(preset, variable):
    value = preset["cacheVariables"].get(variable)
    if isinstance(value, dict):
        value = value.get("value")
    return str(value).upper() in ("ON", "TRUE", "1", "YES")


def stretch(text, marker, document, problems):
    start = text.find(marker)
    if start < 0:
        problems.append(f"{document}: no stretch marked {marker}")
        return ""
    end = text.find("<!-- end -->", start)
    if end < 0:
        problems.append(f"{document}: the stretch marked {marker} has no <!-- end -->")
        return ""
    return text[start + len(marker):end]


def quoted(text):
    return set(re.findall(r"`([^`]+)`", text))


def check_preset_table(root, presets, problems):
    text = (root / "CONTRIBUTING.md").read_text()
    rows = {}
    in_table = False
    for line in text.splitlines():
        if line.startswith("| preset |"):
            in_table = True
            continue
        if in_table and not line.startswith("|"):
            break
        if in_table and not line.startswith("|--") and not line.startswith("|---"):
            cells = [cell.strip() for cell in line.strip("|").split("|")]
            name = cells[0].strip("`")
            rows[name] = cells
    if not rows:
        problems.append("CONTRIBUTING.md: no table of presets (a header starting with \"| preset |\")")
        return
    for name in sorted(set(presets) - set(rows)):
        problems.append(f"CONTRIBUTING.md: the preset `{name}` of CMakePresets.json has no row in the table of presets")
    for name in sorted(set(rows) - set(presets)):
        problems.append(f"CONTRIBUTING.md: the table of presets has a row `{name}`, which CMakePresets.json lacks")
    for name in sorted(set(rows) & set(presets)):
        preset, row = presets[name], " | ".join(rows[name])
        build_type = preset["cacheVariables"].get("CMAKE_BUILD_TYPE")
        if build_type and build_type not in row:
            problems.append(f"CONTRIBUTING.md: the row of `{name}` does not say its build type, {build_type}")
        binary = preset.get("binaryDir", "").replace("${sourceDir}/", "")
        if binary and f"`{binary}`" not in row:
            problems.append(f"CONTRIBUTING.md: the row of `{name}` does not name its build directory, `{binary}`")
        compiler = preset["cacheVariables"].get("CMAKE_CXX_COMPILER")
        toolchain = preset.get("toolchainFile")
        expected = Path(compiler).name if compiler else Path(toolchain).stem.lower() if toolchain else None
        if expected and expected not in row.lower():
            problems.append(f"CONTRIBUTING.md: the row of `{name}` does not name its compiler, {expected}")
        for variable, word in (("TOLVARIN_SANITIZE", "AddressSanitizer"), ("TOLVARIN_BUILD_FUZZ", "fuzzers"),
                               ("TOLVARIN_BUILD_BENCH", "benchmarks")):
            said = re.search(rf"(?<!no ){word}", row) is not None
            if cache_on(preset, variable) and not said:
                problems.append(f"CONTRIBUTING.md: the row of `{name}` does not say \"{word}\" ({variable} is ON)")
            if said and not cache_on(preset, variable):
                problems.append(f"CONTRIBUTING.md: the row of `{name}` says \"{word}\", but {variable} is not ON")


def check_counts(root, problems):
    documents = ["README.md", "CONTRIBUTING.md"] + sorted(str(p.relative_to(root)) for p in (root / "docs").glob("*.md"))
    for document in documents:
        for number, line in enumerate((root / document).read_text().splitlines(), 1):
            for match in re.finditer(rf"\b{NUMBER_WORDS}\s+(?:CMake\s+)?presets\b", line, re.IGNORECASE):
                problems.append(f"{document}:{number}: \"{match.group(0)}\": name the presets instead of counting them")


def check_test_steps(root, presets, problems):
    section = stretch((root / "CONTRIBUTING.md").read_text(), "<!-- checked: the steps of scripts/test.sh -->",
                      "CONTRIBUTING.md", problems)
    script = (root / "scripts" / "test.sh").read_text()
    named = quoted(section)
    used = set(re.findall(r"--preset[ =]([A-Za-z0-9_-]+)", script))
    said = {name for name in named if name in presets}
    for name in sorted(used - said):
        problems.append(f"CONTRIBUTING.md: scripts/test.sh uses the preset `{name}`; its steps do not name it")
    for name in sorted(said - used):
        problems.append(f"CONTRIBUTING.md: the steps of scripts/test.sh name the preset `{name}`, which it does not use")
    run = set(re.findall(r"\bbash (scripts/[A-Za-z0-9_.-]+\.sh)", script))
    said = {name for name in named if re.fullmatch(r"scripts/[A-Za-z0-9_.-]+\.sh", name)} - {"scripts/test.sh"}
    for name in sorted(run - said):
        problems.append(f"CONTRIBUTING.md: scripts/test.sh runs `{name}`; its steps do not name it")
    for name in sorted(said - run):
        problems.append(f"CONTRIBUTING.md: the steps of scripts/test.sh name `{name}`, which it does not run")


def check_packages(root, problems):
    section = stretch((root / "README.md").read_text(), "<!-- checked: the packages of scripts/setup.sh -->",
                      "README.md", problems)
    rows = {}
    for line in section.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        mode = re.match(r"`([^`]+)`", cells[0]) if len(cells) >= 2 else None
        if mode:
            rows[mode.group(1)] = quoted(" ".join(cells[1:]))
    for mode in ("demo", "playground", "all"):
        listed = subprocess.run(["bash", str(root / "scripts" / "setup.sh"), "--list", mode], check=True,
                                capture_output=True, text=True).stdout.split()
        if mode not in rows:
            problems.append(f"README.md: the table of setup.sh's packages has no row `{mode}`")
            continue
        said = rows[mode] | (rows.get("demo", set()) if mode == "all" else set())
        for package in sorted(set(listed) - said):
            problems.append(f"README.md: setup.sh {mode} installs `{package}`; its row does not name it")
        for package in sorted(said - set(listed)):
            problems.append(f"README.md: the row `{mode}` names `{package}`, which setup.sh {mode} does not install")


def tree_files(root):
    """The tree's files, relative to the top, without build trees, installed
    packages and dot-folders: git's list where there is one, else a walk."""
    listed = subprocess.run(["git", "-C", str(root), "ls-files"], capture_output=True, text=True)
    if listed.returncode == 0 and listed.stdout and (root / ".git").exists():
        return {Path(line) for line in listed.stdout.splitlines() if (root / line).exists()}
    files = set()
    for path in root.rglob("*"):
        parts = path.relative_to(root).parts
        if path.is_file() and parts[0] != "build" and "node_modules" not in parts and not (
                len(parts) > 1 and parts[0].startswith(".")):
            files.add(path.relative_to(root))
    return files


def without_code_blocks(text):
    """The text outside fenced and indented code blocks."""
    kept = []
    fenced = False
    for line in text.splitlines():
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if not fenced and not line.startswith("    "):
            kept.append(line)
    return "\n".join(kept)


def check_folders(root, files, problems):
    text = (root / "CONTRIBUTING.md").read_text()
    start = text.find("## Where things live")
    if start < 0:
        problems.append("CONTRIBUTING.md: no section \"## Where things live\"")
        return
    named = set()
    for line in text[start:].splitlines()[1:]:
        if line.startswith("## "):
            break
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if line.startswith("|") and cells[0] not in ("folder", "") and not cells[0].startswith("---"):
            named |= {name.strip("/") for name in re.findall(r"`([^`]+/)`", cells[0])}
    folders = {parent for file in files for parent in file.parents
               if str(parent) != "." and not file.parts[0].startswith(".")}
    for name in sorted(named):
        if Path(name) not in folders:
            problems.append(f"CONTRIBUTING.md: \"Where things live\" names `{name}/`, which the tree lacks")

    def covered(folder):
        if str(folder) in named:
            return True
        subfolders = {f for f in folders if f.parent == folder}
        return bool(subfolders) and all(covered(sub) for sub in subfolders) and not any(
            file.parent == folder for file in files)

    def report(folder):
        if covered(folder):
            return
        subfolders = {f for f in folders if f.parent == folder}
        if any(str(n).startswith(f"{folder}/") for n in named) and subfolders:
            for sub in sorted(subfolders):
                report(sub)
        else:
            problems.append(f"CONTRIBUTING.md: the folder `{folder}/` has no row in \"Where things live\"")

    for folder in sorted(f for f in folders if str(f.parent) == "."):
        report(folder)


def check_named_files(root, files, problems):
    text = without_code_blocks((root / "CONTRIBUTING.md").read_text())
    names = {str(f) for f in files}
    basenames = {f.name for f in files}
    for token in sorted(set(re.findall(r"`([^`\s]+)`", text))):
        if re.search(r"[<>*{}$=]", token) or token.startswith(("build/", "-", "http")):
            continue
        token = token.rstrip("/")
        if "/" in token:
            if not re.fullmatch(r"[A-Za-z0-9_.+/-]+", token) or "::" in token:
                continue
            if token in names or any(n.startswith(token + "/") or n.endswith("/" + token) or
                                     f"/{token}/" in f"/{n}" for n in names):
                continue
            problems.append(f"CONTRIBUTING.md: names `{token}`, which the tree lacks")
        elif re.fullmatch(r"[A-Za-z0-9_+-]+\.(h|cpp|def|js|mjs|css|html|json|md|sh|py|cmake|in|map|txt)", token) or \
                re.fullmatch(r"\.[a-z]+-[a-z-]+", token):
            if token not in basenames:
                problems.append(f"CONTRIBUTING.md: names the file `{token}`, which the tree lacks")


def check_consumer_modes(root, problems):
    script = (root / "scripts" / "consumer-test.sh").read_text()
    body = script[script.find("case $mode in"):]
    modes = set(re.findall(r"^  ([a-z][a-z-]*)\)", body, re.MULTILINE))
    text = (root / "CONTRIBUTING.md").read_text()
    start = text.find("`scripts/consumer-test.sh <build-dir> [mode]`")
    if start < 0:
        problems.append("CONTRIBUTING.md: no paragraph on `scripts/consumer-test.sh <build-dir> [mode]`")
        return
    paragraph = text[start:text.find("\n\n", start)]
    said = dict(re.findall(r"`([a-z][a-z-]*)` \([^)]*?`(consumer\.[a-z_]+)`", paragraph))
    for mode in sorted(modes - set(said)):
        problems.append(f"CONTRIBUTING.md: scripts/consumer-test.sh has the mode `{mode}`; its paragraph does not name it")
    for mode in sorted(set(said) - modes):
        problems.append(f"CONTRIBUTING.md: names the consumer mode `{mode}`, which scripts/consumer-test.sh lacks")
    for mode, test in sorted(said.items()):
        expected = "consumer.find_package" if mode == "installed" else "consumer." + mode.replace("-", "_")
        if mode in modes and test != expected:
            problems.append(f"CONTRIBUTING.md: the mode `{mode}` runs as `{expected}`, not `{test}`")


FIGURE = re.compile(
    r"(?<![\w.])\d[\d,]*(?:\.\d+)?(?:\s?(?:-|–|to)\s?\d[\d,]*(?:\.\d+)?)?\s?"
    r"(?:(?:ns|µs|us|ms|s|seconds?|minutes?|min|hours?)\b|[x×](?!\w)|%|times (?:faster|slower|as)\b|"
    r"per second\b|/s\b|[kMG]i?B/s\b)")


def without_code(line):
    return re.sub(r"`[^`]*`", "", line)


def check_figures(root, problems):
    sys.path.insert(0, str(Path(__file__).resolve().parent))
    import figures  # noqa: E402  (docs/figures.py, beside this file)

    for document in figures.documents(root):
        lines = (root / document).read_text().split("\n")
        try:
            found = figures.blocks(lines)
        except ValueError as error:
            problems.append(f"{document}: {error}")
            continue
        inside = {i for _, _, first, end in found for i in range(first, end + 1)}
        for name, match, first, _ in found:
            if figures.unrecorded(match["command"]):
                problems.append(f"{document}:{first + 1}: the block \"{name}\" names no command that makes its figures "
                                f"(\"{match['command']}\"): make them again with one and name it (docs/figures.py set "
                                f"{document} \"{name}\" --command ...), or let them go")
        fenced = False
        for index, line in enumerate(lines):
            if line.lstrip().startswith("```"):
                fenced = not fenced
                continue
            if fenced or index in inside or line.startswith("    ") or line.startswith("<!--"):
                continue
            if line.rstrip().endswith(figures.NOT_MEASURED):
                continue
            for match in FIGURE.finditer(without_code(line)):
                problems.append(f"{document}:{index + 1}: the figure \"{match.group(0)}\" stands outside a figures "
                                f"block (docs/figures.py mark {document} {index + 1} {index + 1} <name> --command ...)")
                break


def main():
    root = Path(sys.argv[1])
    presets = configure_presets(root)
    problems = []
    check_preset_table(root, presets, problems)
    check_counts(root, problems)
    check_test_steps(root, presets, problems)
    check_packages(root, problems)
    files = tree_files(root)
    check_folders(root, files, problems)
    check_named_files(root, files, problems)
    check_consumer_modes(root, problems)
    check_figures(root, problems)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-facts: {len(problems)} statements disagree with the build (CONTRIBUTING.md, \"Keeping the docs true\")")
        return 1
    print("check-facts: the docs agree with CMakePresets.json, scripts/test.sh, scripts/setup.sh,"
          " scripts/consumer-test.sh and the tree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
