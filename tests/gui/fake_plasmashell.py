"""A stand-in Plasma shell on the session bus named by DBUS_SESSION_BUS_ADDRESS: it owns
org.kde.plasmashell and answers org.kde.PlasmaShell.evaluateScript by running the script in node
against pretend desktops kept in STATE_DIR/state.json, the way Plasma would: a script that
throws gets an error reply, one that runs gets "". Each script is kept as STATE_DIR/script-N.js.
Prints "ready" once it owns the name. Run with /usr/bin/python3 (it needs gi).

usage: fake_plasmashell.py STATE_DIR"""

import json
import os
import shutil
import subprocess
import sys

from gi.repository import Gio, GLib

XML = """
<node>
  <interface name="org.kde.PlasmaShell">
    <method name="evaluateScript">
      <arg name="script" type="s" direction="in"/>
      <arg type="s" direction="out"/>
    </method>
  </interface>
</node>
"""

# Plasma's scripting objects as far as a wallpaper script uses them. Every write is logged.
HOST = r"""
const fs = require("fs");
const vm = require("vm");
const [statePath, scriptPath] = process.argv.slice(2);
const state = JSON.parse(fs.readFileSync(statePath, "utf8"));
function desktops() {
    return state.desktops.map((desk, index) => ({
        get wallpaperPlugin() { return desk.plugin; },
        currentConfigGroup: [],
        readConfig(key) {
            const group = desk.config[this.currentConfigGroup.join("/")] || {};
            return key in group ? group[key] : undefined;
        },
        writeConfig(key, value) {
            const name = this.currentConfigGroup.join("/");
            (desk.config[name] = desk.config[name] || {})[key] = value;
            state.writes.push([index, name, key, value]);
        },
    }));
}
try {
    vm.runInNewContext(fs.readFileSync(scriptPath, "utf8"), { desktops });
} catch (error) {
    process.stderr.write(String(error && error.message ? error.message : error));
    process.exit(1);
}
fs.writeFileSync(statePath, JSON.stringify(state));
"""


def main():
    state_dir = sys.argv[1]
    node = shutil.which("node")
    host = os.path.join(state_dir, "host.js")
    with open(host, "w") as f:
        f.write(HOST)
    calls = [0]

    def on_call(conn, sender, path, iface, method, params, invocation):
        script = params.unpack()[0]
        calls[0] += 1
        script_path = os.path.join(state_dir, "script-%d.js" % calls[0])
        with open(script_path, "w", encoding="utf-8") as f:
            f.write(script)
        if node is None:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.Failed", "no node here")
            return
        run = subprocess.run([node, host, os.path.join(state_dir, "state.json"), script_path],
                             capture_output=True, text=True)
        if run.returncode != 0:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.Failed", run.stderr)
        else:
            invocation.return_value(GLib.Variant("(s)", ("",)))

    conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
    conn.register_object("/PlasmaShell", info, on_call, None, None)
    loop = GLib.MainLoop()
    Gio.bus_own_name_on_connection(conn, "org.kde.plasmashell", Gio.BusNameOwnerFlags.NONE,
                                   lambda c, n: print("ready", flush=True),
                                   lambda c, n: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
