#!/usr/bin/env python3
"""The measured figures of the docs (README.md, CONTRIBUTING.md, bench/README.md,
docs/*.md),
each kept in a block that names what made it:

    <!-- figures: <name>; command: <command>; commit: <commit>; date: <YYYY-MM-DD> -->
    ... the figures: tables, sentences ...
    <!-- figures: end -->

docs.facts (check-facts.py) fails on a time, a rate or a ratio standing
outside such a block (code and `inline code` aside). `command` is what to run
from the top of the tree to make the figures again; docs.facts refuses a
block whose command is "unrecorded" (figures typed by hand, whose command
nobody wrote down: make them again, or let them go). `commit` (a hash) and
`date` (YYYY-MM-DD) say which tree they were measured on, and when.
A line that ends with "<!-- not measured -->" holds no measurement (a goal, a
limit, a setting, a fact of the world) and may stand outside a block.

    figures.py list [--unrecorded]        every block: file, name, command, commit, date
    figures.py run FILE NAME              runs the block's command and stamps the block
                                          with HEAD and today; a command that rewrites
                                          FILE itself (report.py --readme) keeps what it
                                          wrote, any other's standard output becomes the
                                          block's text
    figures.py set FILE NAME [--command CMD] [--commit C] [--date D]
                                          the block's text from standard input, stamped
                                          (HEAD and today unless given)
    figures.py mark FILE FIRST LAST NAME --command CMD
                                          wraps lines FIRST..LAST of FILE in a new block,
                                          stamped with the last commit that changed them
                                          (git blame) and its date
"""
import argparse
import datetime
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
root = ROOT
# A commit is a hash (the tree the figures were measured on) and the date a day: a block must say where
# its figures can be made again, not only that someone once typed them.
OPEN = re.compile(r"^<!-- figures: (?P<name>[^;]+?); command: (?P<command>.+?); commit: (?P<commit>[0-9a-f]{7,40}); "
                  r"date: (?P<date>\d{4}-\d\d-\d\d) -->$")
CLOSE = "<!-- figures: end -->"
NOT_MEASURED = "<!-- not measured -->"


def documents(root):
    names = ["README.md", "CONTRIBUTING.md", "bench/README.md"] + sorted(
        str(p.relative_to(root)) for p in (root / "docs").glob("*.md"))
    return [name for name in names if (root / name).is_file()]


def blocks(lines):
    """(name, header match, first line index, end line index) of each block;
    raises ValueError on a block without its end or a malformed header."""
    found = []
    current = None
    for index, line in enumerate(lines):
        if line.startswith("<!-- figures:") and line != CLOSE:
            match = OPEN.match(line)
            if not match:
                raise ValueError(f"line {index + 1}: a figures header without its name, command, commit (a hash) "
                                 "and date (YYYY-MM-DD)")
            if current:
                raise ValueError(f"line {index + 1}: a figures block inside the one of line {current[2] + 1}")
            current = (match["name"], match, index)
        elif line == CLOSE:
            if not current:
                raise ValueError(f"line {index + 1}: {CLOSE} without a block")
            found.append(current + (index,))
            current = None
    if current:
        raise ValueError(f"line {current[2] + 1}: the block \"{current[0]}\" has no {CLOSE}")
    return found


def unrecorded(command):
    """Nobody wrote the command down, or it cannot be run as it stands ("unrecorded (how it was made)")."""
    return command == "unrecorded" or command.startswith("unrecorded ")


def header(name, command, commit, date):
    return f"<!-- figures: {name}; command: {command}; commit: {commit}; date: {date} -->"


def git(*args):
    return subprocess.run(["git", "-C", str(root), *args], check=True, capture_output=True, text=True).stdout.strip()


def find(path, name):
    lines = path.read_text().split("\n")
    for block in blocks(lines):
        if block[0] == name:
            return lines, block
    sys.exit(f"figures: {path} has no block \"{name}\"")


def stamp(path, name, body=None, command=None, commit=None, date=None):
    lines, (_, match, first, end) = find(path, name)
    command = command or match["command"]
    commit = commit or git("rev-parse", "--short=12", "HEAD")
    date = date or datetime.datetime.now(datetime.timezone.utc).date().isoformat()
    text = lines[first + 1:end] if body is None else body.rstrip("\n").split("\n")
    path.write_text("\n".join(lines[:first] + [header(name, command, commit, date)] + text + lines[end:]))


def main():
    global root
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=str(ROOT), help="the top of the tree (default: this file's)")
    sub = parser.add_subparsers(dest="action", required=True)
    listing = sub.add_parser("list")
    listing.add_argument("--unrecorded", action="store_true")
    run = sub.add_parser("run")
    run.add_argument("file")
    run.add_argument("name")
    setting = sub.add_parser("set")
    setting.add_argument("file")
    setting.add_argument("name")
    setting.add_argument("--command")
    setting.add_argument("--commit")
    setting.add_argument("--date")
    marking = sub.add_parser("mark")
    marking.add_argument("file")
    marking.add_argument("first", type=int)
    marking.add_argument("last", type=int)
    marking.add_argument("name")
    marking.add_argument("--command", required=True, help="what makes the figures again")
    args = parser.parse_args()
    root = Path(args.root)

    if args.action == "list":
        for document in documents(root):
            for name, match, first, _ in blocks((root / document).read_text().split("\n")):
                if args.unrecorded and not unrecorded(match["command"]):
                    continue
                print(f"{document}:{first + 1}\t{name}\t{match['command']}\t{match['commit']}\t{match['date']}")
        return 0

    path = root / args.file
    if args.action == "run":
        _, (_, match, _, _) = find(path, args.name)
        if unrecorded(match["command"]):
            sys.exit(f"figures: the block \"{args.name}\" records no command; give one with set --command")
        before = path.read_text()
        result = subprocess.run(match["command"], shell=True, cwd=root, capture_output=True, text=True)
        if result.returncode != 0:
            sys.stderr.write(result.stderr)
            sys.exit(f"figures: `{match['command']}` exits {result.returncode}; the block is left as it was")
        rewrote = path.read_text() != before
        stamp(path, args.name, body=None if rewrote else result.stdout)
    elif args.action == "set":
        stamp(path, args.name, body=sys.stdin.read(), command=args.command, commit=args.commit, date=args.date)
    else:
        lines = path.read_text().split("\n")
        first, last = args.first - 1, args.last - 1
        if not 0 <= first <= last < len(lines):
            sys.exit(f"figures: {args.file} has no lines {args.first}..{args.last}")
        blame = git("blame", "--porcelain", "-L", f"{args.first},{args.last}", "--", args.file)
        commits = {}
        for line in blame.splitlines():
            fields = line.split()
            if len(fields) >= 3 and re.fullmatch(r"[0-9a-f]{40}", fields[0]):
                current = fields[0]
            elif line.startswith("committer-time ") and current not in commits:
                commits[current] = int(line.split()[1])
        latest = max(commits, key=commits.get)
        date = datetime.datetime.fromtimestamp(commits[latest], datetime.timezone.utc).date().isoformat()
        if set(latest) == {"0"}:
            sys.exit(f"figures: lines {args.first}..{args.last} of {args.file} are not committed; commit them, "
                     "or name their commit with set --commit")
        lines[first:last + 1] = [header(args.name, args.command, latest[:12], date)] + lines[first:last + 1] + [CLOSE]
        path.write_text("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
