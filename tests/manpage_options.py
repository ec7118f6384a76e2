#!/usr/bin/env python3
"""Fails unless a program's help text and its manual page name the same options.

    manpage_options.py PAGE.md PROGRAM [ARGUMENT...]

Runs PROGRAM with the arguments and reads what it prints. Its options are the
dashed words that open an indented line ("  --tcp PORT ...", "  -h, --help").
The page's are the bold dashed words that open a line of its OPTIONS section
(the terms of its definition lists, "**-h**, **--help**").
"""
import re
import subprocess
import sys

DASHED = re.compile(r"-{1,2}[A-Za-z][\w-]*")
HELP_LINE = re.compile(r"\s+(-{1,2}[A-Za-z][\w-]*(?:,\s*-{1,2}[A-Za-z][\w-]*)*)")


def help_options(text):
    found = set()
    for line in text.splitlines():
        m = HELP_LINE.match(line)
        if m:
            found.update(DASHED.findall(m.group(1)))
    return found


def page_options(markdown):
    found = set()
    inside = False
    for line in markdown.splitlines():
        if line.startswith("# "):
            inside = line.strip() == "# OPTIONS"
        elif inside and line.startswith("**-"):
            for bold in re.findall(r"\*\*(.+?)\*\*", line):
                found.update(DASHED.findall(bold))
    return found


def main():
    page, command = sys.argv[1], sys.argv[2:]
    run = subprocess.run(command, capture_output=True, text=True, timeout=60)
    in_help = help_options(run.stdout + run.stderr)
    with open(page, encoding="utf-8") as f:
        in_page = page_options(f.read())
    if not in_help:
        print(f"no options in the output of {' '.join(command)}:\n{run.stdout}{run.stderr}")
        return 1
    if in_help != in_page:
        print(f"{page} and {' '.join(command)} disagree")
        print(f"  only in the help text: {sorted(in_help - in_page)}")
        print(f"  only in the page:      {sorted(in_page - in_help)}")
        return 1
    print(f"{len(in_help)} options agree: {' '.join(sorted(in_help))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
