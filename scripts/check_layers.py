#!/usr/bin/env python3
"""Fails when a source file includes a folder it must not see.

The folders are layered; a folder may include itself and the folders of a
lower rank, never a peer or a higher one:

    modbus_link < foundation < station < widgets < database, params, tools
                < telemetry < monitor < program, service

A folder's root (and widgets/state/) is core code: it never includes a gui/
folder or a widget of widgets/. The simulator is an independent witness of the
device and includes nothing of the panel. Tests, benchmarks, the demo and the
command-line export stand outside the order.
"""
import pathlib
import re
import sys

RANK = {"modbus_link": 0, "foundation": 1, "station": 2, "widgets": 3,
        "database": 4, "params": 4, "tools": 4, "telemetry": 5, "monitor": 6,
        "program": 7, "service": 7}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def is_gui(path):
    parts = path.split("/")
    return "gui" in parts[:-1] or (parts[0] == "widgets" and parts[1:2] != ["state"])


def check(root):
    faults = []
    for src in sorted(root.rglob("*")):
        if src.suffix not in (".h", ".cpp", ".c") or not src.is_file():
            continue
        rel = src.relative_to(root).as_posix()
        top = rel.split("/")[0]
        if top not in RANK and top != "simulator":
            continue
        for inc in INCLUDE.findall(src.read_text(encoding="utf-8", errors="replace")):
            inc_top = inc.split("/")[0]
            if "/" not in inc or not (root / inc).exists():
                continue  # a sibling, the public header, or a system header
            if top == "simulator":
                if inc_top != "simulator":
                    faults.append(f"{rel}: the simulator includes {inc}")
                continue
            if inc_top not in RANK:
                continue
            if inc_top != top and RANK[inc_top] >= RANK[top]:
                faults.append(f"{rel}: {top} must not include {inc} ({inc_top} is not below it)")
            if not is_gui(rel) and is_gui(inc):
                faults.append(f"{rel}: core code includes the widget header {inc}")
    return faults


if __name__ == "__main__":
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    faults = check(root)
    for f in faults:
        print(f"layer check: {f}", file=sys.stderr)
    sys.exit(1 if faults else 0)
