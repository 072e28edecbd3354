"""Waits for the first menu item of an application to take the focus over AT-SPI, as a screen
reader hears of a popup menu (Qt lists no popup among an application's windows), and prints the
objects of that item's menu as JSON lines: role, name, description. Prints "ready" once it
listens. Ends after TIMEOUT seconds without such an item.

Usage: atspi_menu.py APPLICATION_NAME TIMEOUT"""

import json
import sys

import pyatspi
from gi.repository import GLib


def main(application, timeout):
    found = []

    def on_focus(event):
        source = event.source
        try:
            if not event.detail1 or source.getRoleName() != "menu item":
                return
            if source.getApplication().name.lower() != application.lower():
                return
            menu = source.parent
            for i in range(menu.childCount):
                child = menu.getChildAtIndex(i)
                found.append({"role": child.getRoleName(), "name": child.name or "",
                              "description": child.description or ""})
        except Exception:  # an object that went away while being read
            return
        pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    GLib.timeout_add_seconds(timeout, lambda: pyatspi.Registry.stop() or False)
    GLib.idle_add(lambda: print("ready", flush=True) or False)
    pyatspi.Registry.start()
    for entry in found:
        print(json.dumps(entry, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
