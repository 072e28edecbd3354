"""A stand-in desktop portal on the session bus named by DBUS_SESSION_BUS_ADDRESS: it owns
org.freedesktop.portal.Desktop and implements org.freedesktop.portal.Wallpaper
SetWallpaperFile. Each call is recorded as one JSON line in RECORD_FILE: the parent window,
the file the descriptor refers to, its contents and the options. Prints "ready" once it owns
the name. Run with /usr/bin/python3 (it needs gi).

usage: fake_portal.py RECORD_FILE MODE
MODE: ok (response 0), cancel (response 1), silent (no response), early (response 0 sent
before the method returns), own-path (response 0 on a path of its own choosing), refuse (an
error reply)"""

import json
import os
import sys

from gi.repository import Gio, GLib

XML = """
<node>
  <interface name="org.freedesktop.portal.Wallpaper">
    <method name="SetWallpaperFile">
      <arg name="parent_window" type="s" direction="in"/>
      <arg name="fd" type="h" direction="in"/>
      <arg name="options" type="a{sv}" direction="in"/>
      <arg name="handle" type="o" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""


def main():
    record_file, mode = sys.argv[1], sys.argv[2]
    conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def respond(path, code):
        conn.emit_signal(None, path, "org.freedesktop.portal.Request", "Response",
                         GLib.Variant("(ua{sv})", (code, {})))
        return False

    def on_call(c, sender, path, iface, method, params, invocation):
        parent, index, options = params.unpack()
        fds = invocation.get_message().get_unix_fd_list()
        fd = fds.get(index)
        target = os.readlink("/proc/self/fd/%d" % fd)
        with os.fdopen(fd, "rb") as f:
            content = f.read().decode("utf-8", "replace")
        with open(record_file, "a") as f:
            f.write(json.dumps({"parent": parent, "file": target, "content": content,
                                "options": options}) + "\n")
        if mode == "refuse":
            invocation.return_dbus_error("org.freedesktop.portal.Error.Failed", "refused")
            return
        token = options.get("handle_token", "t")
        name = sender[1:].replace(".", "_")
        handle = "/org/freedesktop/portal/desktop/request/%s/%s" % (name, token)
        if mode == "own-path":
            handle = "/org/freedesktop/portal/desktop/request/%s/portal_chose_this" % name
        if mode == "early":
            respond(handle, 0)
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        if mode in ("ok", "own-path"):
            GLib.timeout_add(50, respond, handle, 0)
        elif mode == "cancel":
            GLib.timeout_add(50, respond, handle, 1)

    info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
    conn.register_object("/org/freedesktop/portal/desktop", info, on_call,
                         lambda *a: GLib.Variant("u", 1), None)
    loop = GLib.MainLoop()
    Gio.bus_own_name_on_connection(conn, "org.freedesktop.portal.Desktop",
                                   Gio.BusNameOwnerFlags.NONE,
                                   lambda c, n: print("ready", flush=True),
                                   lambda c, n: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
