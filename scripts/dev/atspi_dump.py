#!/usr/bin/python3
"""Prints what a screen reader sees of a running program: every accessible
object of the application named on the command line (default CPL_HLC20),
with its role, name and description, indented by depth.

Start the program with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 in the same D-Bus
session (for example both under one `dbus-run-session`). Debian's
python3-pyatspi and at-spi2-core provide the bus and this module.
"""
import sys
import time

import pyatspi


def find_app(name, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        time.sleep(0.5)
    return None


def dump(node, depth, out):
    try:
        role = node.getRoleName()
        name = node.name or ""
        desc = node.description or ""
    except Exception as error:  # an object that went away meanwhile
        out.append("  " * depth + f"<gone: {error}>")
        return
    if role != "filler" or name or desc:
        out.append("  " * depth + f"[{role}] {name!r} {desc!r}".rstrip())
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            dump(child, depth + 1, out)


def main():
    name = sys.argv[1] if len(sys.argv) > 1 else "CPL_HLC20"
    app = find_app(name, 30)
    if app is None:
        print(f"atspi_dump: no application {name!r} on the accessibility bus", file=sys.stderr)
        return 1
    lines = []
    dump(app, 0, lines)
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
