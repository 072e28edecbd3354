"""A stand-in StatusNotifierWatcher with a host registered, on the session bus named by
DBUS_SESSION_BUS_ADDRESS. It prints one line per event, flushed at once:
  ready
  registered <service> <sender>
  unregistered <service>
Run with /usr/bin/python3 (it needs gi)."""

import sys

from gi.repository import Gio, GLib

XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""
PATH = "/StatusNotifierWatcher"
IFACE = "org.kde.StatusNotifierWatcher"

items = {}  # service -> name watch id


def say(*words):
    print(*words, flush=True)


def emit(conn, signal, *args):
    params = GLib.Variant("(s)", args) if args else None
    conn.emit_signal(None, PATH, IFACE, signal, params)


def on_vanished(conn, name, service):
    watch = items.pop(service, None)
    if watch is not None:
        Gio.bus_unwatch_name(watch)
        say("unregistered", service)
        emit(conn, "StatusNotifierItemUnregistered", service)


def on_call(conn, sender, path, iface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        service = params.unpack()[0]
        # An item may name itself by an object path on its own connection.
        owner = sender if service.startswith("/") else service
        if service not in items:
            items[service] = Gio.bus_watch_name_on_connection(
                conn, owner, Gio.BusNameWatcherFlags.NONE, None,
                lambda c, n, s=service: on_vanished(c, n, s))
        say("registered", service, sender)
        emit(conn, "StatusNotifierItemRegistered", service)
    invocation.return_value(None)


def on_get(conn, sender, path, iface, prop):
    if prop == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", sorted(items))
    if prop == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    if prop == "ProtocolVersion":
        return GLib.Variant("i", 0)
    return None


def main():
    conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
    conn.register_object(PATH, info, on_call, on_get, None)
    loop = GLib.MainLoop()
    Gio.bus_own_name_on_connection(conn, IFACE, Gio.BusNameOwnerFlags.NONE,
                                   lambda c, n: say("ready"), lambda c, n: loop.quit())
    loop.run()
    return 1


if __name__ == "__main__":
    sys.exit(main())
