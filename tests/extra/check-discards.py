#!/usr/bin/env python3
"""The library's house rule for a status it does not act on: each
`static_cast<void>(call);` stands under its own comment
`// status not looked at: <what tells instead>`, in the same stretch of
statements (the lines that prepare the call's arguments may come between;
a blank line, a brace or another discard may not): one comment per call.

  check-discards.py <source dir>

Prints each discard that breaks the rule, with its file and line, and exits 1.
"""
import sys
from pathlib import Path

FOLDERS = ("agent", "services", "module")


def problems_in(path, root):
    lines = path.read_text().splitlines()
    found = []
    for number, line in enumerate(lines):
        if "static_cast<void>(" not in line or line.lstrip().startswith("//"):
            continue
        # Its comment: above it in the same stretch of statements (no blank
        # line, no brace, no other discard in between), which may prepare
        # the call's arguments first.
        above = number - 1
        said = False
        while above >= 0:
            text = lines[above].strip()
            if not text or text.endswith("{") or text.startswith("}") or "static_cast<void>(" in text:
                break
            if text.startswith("// status not looked at"):
                said = True
                break
            above -= 1
        if not said:
            found.append(f"{path.relative_to(root)}:{number + 1}: a discarded status without its own "
                         "\"// status not looked at: ...\" comment above it")
    return found


def main():
    root = Path(sys.argv[1]).resolve()
    problems = []
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in (".cpp", ".h"):
                problems += problems_in(path, root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-discards: {len(problems)} discarded statuses break the rule (CONTRIBUTING.md, "
              "\"Adding an agent rule\")")
        return 1
    print("check-discards: every discarded status in the library says what tells instead")
    return 0


if __name__ == "__main__":
    sys.exit(main())
