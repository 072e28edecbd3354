"""Prints the accessible tree of one application as AT-SPI gives it, as JSON lines: depth, role,
name, description, for every object under the application's windows. The name is matched
without letter case.

Usage: atspi_tree.py APPLICATION_NAME

Run with the session bus whose accessibility bus the application uses (/usr/bin/python3, which
has pyatspi)."""

import json
import sys

import pyatspi


def walk(node, depth, out):
    try:
        entry = {"depth": depth, "role": node.getRoleName(), "name": node.name or "",
                 "description": node.description or ""}
    except Exception:  # an object that went away while being read
        return
    out.append(entry)
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, out)


def main(application):
    desktop = pyatspi.Registry.getDesktop(0)
    out = []
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name.lower() == application.lower():
            walk(app, 0, out)
    for entry in out:
        print(json.dumps(entry, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1])
