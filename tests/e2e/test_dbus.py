"""Murivo on a private session bus: the real binary under Xvfb with tint2, driven with gdbus. The
live interface is the one described in res/net.murivo.Murivo.xml; the methods act as the tray
menu's items do; the properties and the signal follow the picture on screen and the pause."""

import os
import unittest
import urllib.parse
import xml.etree.ElementTree as ET

import harness
import tray_menu_common as common
from harness import wait_for

NAME, PATH, IFACE = "net.murivo.Murivo", "/net/murivo/Murivo", "net.murivo.Murivo"
XML = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../res/net.murivo.Murivo.xml")
SETTINGS_TITLE = "윈도우 배경 화면 자동 변경 (Ver 0.1)"


def members(root):
    """The interface's methods, properties and signals with their types, from introspection XML."""
    iface = [i for i in root.iter("interface") if i.get("name") == IFACE][0]
    return sorted([("method", m.get("name"), tuple((a.get("type"), a.get("direction")) for a in m.iter("arg")))
                   for m in iface.iter("method")] +
                  [("property", p.get("name"), (p.get("type"), p.get("access"))) for p in iface.iter("property")] +
                  [("signal", s.get("name"), tuple(a.get("type") for a in s.iter("arg")))
                   for s in iface.iter("signal")])


def file_uri(path):
    return "file://" + urllib.parse.quote(os.fsencode(path), safe="/")


def uri_bytes(uri):
    """The path a file:// URI names, as bytes."""
    assert uri.startswith("file:///") and uri.isascii() and " " not in uri and "#" not in uri, uri
    return urllib.parse.unquote_to_bytes(uri[len("file://"):])


class OnTheSessionBus(harness.DesktopTestCase):
    def setUp(self):
        super().setUp()
        harness.start_session_bus(self.desk)
        harness.start_tint2(self.desk)
        folder = common.colour_pictures(self.desk)
        self.ini = harness.write_ini(os.path.join(self.desk.tmp, "murivo.ini"), [folder], interval=11)
        self.order = common.rotation_order(self.desk, self.ini)
        self.proc, self.log = harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", self.ini],
                                                   "murivo.log")
        wait_for(lambda: self.gdbus("introspect", "--only-properties").returncode == 0,
                 what="the name on the bus")

    def gdbus(self, command, *args):
        return self.desk.run(["gdbus", command, "--session", "--dest", NAME, "--object-path", PATH] +
                             list(args), timeout=30)

    def call(self, method, *args):
        result = self.gdbus("call", "--method", method, *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.strip()

    def prop(self, name):
        return self.call("org.freedesktop.DBus.Properties.Get", IFACE, name)

    def test_the_live_interface_is_the_installed_description(self):
        live = self.call("org.freedesktop.DBus.Introspectable.Introspect")
        # gdbus prints the string as a GVariant: ('<xml>',)
        text = live[2:live.rindex("'")].encode().decode("unicode_escape")
        self.assertEqual(members(ET.fromstring(text)), members(ET.parse(XML).getroot()))

    def test_methods_properties_and_signal(self):
        monitor, monitor_log = harness.spawn_logged(
            self.desk, ["gdbus", "monitor", "--session", "--dest", NAME], "monitor.log")
        wait_for(lambda: self.prop("Picture") != "(<''>,)", timeout=20, what="the first picture")
        self.assertEqual(self.prop("Paused"), "(<false>,)")

        self.call(IFACE + ".Pause")
        wait_for(lambda: self.prop("Paused") == "(<true>,)", what="Paused after Pause")
        shown = self.prop("Picture")[3:-4]
        self.assertIn(shown, self.order)
        following = self.order[(self.order.index(shown) + 1) % len(self.order)]
        self.call(IFACE + ".Next")
        wait_for(lambda: self.prop("Picture") == "(<'%s'>,)" % following, what="Picture after Next")
        wait_for(lambda: "PictureChanged ('%s', '%s')" % (following, file_uri(following))
                 in harness.read_text(monitor_log), what="the PictureChanged signal")
        self.assertEqual(self.prop("PictureUri"), "(<'%s'>,)" % file_uri(following))
        self.assertIn("Paused", harness.read_text(monitor_log))  # PropertiesChanged on the pause
        self.call(IFACE + ".Previous")
        wait_for(lambda: self.prop("Picture") == "(<'%s'>,)" % shown, what="Picture after Previous")
        self.assertEqual(self.prop("Paused"), "(<true>,)")
        self.call(IFACE + ".Pause")
        wait_for(lambda: self.prop("Paused") == "(<false>,)", what="Paused after the second Pause")

        self.call(IFACE + ".Navigate")
        wait_for(lambda: self.desk.run(["xdotool", "search", "--onlyvisible", "--name",
                                        "^윈도우 배경 탐색$"]).stdout.strip(), what="the navigation window")
        self.assertEqual(self.prop("Paused"), "(<true>,)")
        # Settings answers at once, though its dialog is modal.
        self.call(IFACE + ".Settings")
        wait_for(lambda: self.desk.run(["xdotool", "search", "--onlyvisible", "--name",
                                        "^" + SETTINGS_TITLE.replace("(", "\\(").replace(")", "\\)")
                                        .replace(".", "\\.") + "$"]).stdout.strip(),
                 what="the settings dialog")
        self.call(IFACE + ".Quit")
        self.assertEqual(self.proc.wait(timeout=10), 0)
        monitor.terminate()
        monitor.wait(timeout=10)

    def test_each_monitor_is_switched_over_the_bus_and_kept_in_the_settings_file(self):
        monitor, monitor_log = harness.spawn_logged(
            self.desk, ["gdbus", "monitor", "--session", "--dest", NAME], "monitor.log")
        self.assertEqual(self.prop("EachMonitor"), "(<false>,)")
        self.assertEqual(self.prop("Pictures"), "(<@a{ss} {}>,)")
        self.call("org.freedesktop.DBus.Properties.Set", IFACE, "EachMonitor", "<true>")
        wait_for(lambda: "'EachMonitor': <true>" in harness.read_text(monitor_log),
                 what="PropertiesChanged for EachMonitor")
        self.assertEqual(self.prop("EachMonitor"), "(<true>,)")
        with open(self.ini, encoding="utf-8") as f:
            self.assertIn("[Platform]\nEachMonitor=1\n", f.read())
        self.call(IFACE + ".Quit")
        self.assertEqual(self.proc.wait(timeout=10), 0)
        monitor.terminate()
        monitor.wait(timeout=10)

        again, _ = harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", self.ini],
                                        "again.log")
        wait_for(lambda: self.gdbus("introspect", "--only-properties").returncode == 0,
                 what="the name on the bus again")
        self.assertEqual(self.prop("EachMonitor"), "(<true>,)")
        self.call(IFACE + ".Quit")
        self.assertEqual(again.wait(timeout=10), 0)

    def test_a_second_settings_file_leaves_the_name_to_the_first(self):
        other = harness.write_ini(os.path.join(self.desk.tmp, "other.ini"), [], interval=9)
        second, log = harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", other], "other.log")
        wait_for(lambda: len(harness.embedded_icons(self.desk, "tint2")) == 2, what="both icons")
        # The second says that it is not on the bus, and which program is.
        said = harness.read_text(log)
        self.assertIn("the session bus name %s is taken by :" % NAME, said)
        self.assertIn("(process %d: %s --config %s)" % (self.proc.pid, harness.MURIVO_BIN, self.ini), said)
        self.call(IFACE + ".Quit")
        self.assertEqual(self.proc.wait(timeout=10), 0)
        self.assertIsNone(second.poll())
        self.assertEqual(self.desk.run([harness.MURIVO_BIN, "--config", other, "--quit"]).returncode, 0)
        self.assertEqual(second.wait(timeout=10), 0)


class ExactPictureNames(harness.DesktopTestCase):
    """A file name that is not UTF-8 and a path longer than the system takes in one call: both
    are shown, and the bus gives each one's exact bytes."""

    def setUp(self):
        super().setUp()
        harness.start_session_bus(self.desk)
        pics = os.path.join(self.desk.tmp, "pics").encode()
        os.makedirs(pics)
        self.odd = os.path.join(pics, b"\xff\xfe #1 %.jpg")
        harness.make_picture(os.path.join(self.desk.tmp, "red.jpg"), "red")
        os.rename(os.path.join(self.desk.tmp, "red.jpg"), self.odd)
        # Folders of 200-byte names, made one in another: the picture's path passes 4096 bytes.
        self.deep = pics
        folder = os.open(pics, os.O_RDONLY | os.O_DIRECTORY)
        try:
            while len(self.deep) < 4000:
                name = b"d" * 200
                os.mkdir(name, dir_fd=folder)
                inner = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=folder)
                os.close(folder)
                folder = inner
                self.deep += b"/" + name
            harness.make_picture(os.path.join(self.desk.tmp, "blue.jpg"), "blue")
            name = b"p" * 200 + b".jpg"
            os.rename(os.path.join(self.desk.tmp, "blue.jpg").encode(), name, dst_dir_fd=folder)
            self.deep += b"/" + name
        finally:
            os.close(folder)
        self.assertGreater(len(self.deep), 4096)
        self.ini = harness.write_ini(os.path.join(self.desk.tmp, "murivo.ini"), [pics.decode()], interval=11)

    def test_both_are_shown_and_named_exactly(self):
        proc, log = harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", self.ini], "murivo.log")
        seen = set()

        def shown_bytes():
            result = self.desk.run(["gdbus", "call", "--session", "--dest", NAME, "--object-path", PATH,
                                    "--method", "org.freedesktop.DBus.Properties.Get", IFACE, "PictureUri"],
                                   timeout=30)
            if result.returncode == 0 and result.stdout.strip() != "(<''>,)":
                seen.add(uri_bytes(result.stdout.strip()[3:-4]))
            return {self.odd, self.deep} <= seen

        wait_for(shown_bytes, timeout=30, what="both pictures on the bus")
        self.assertNotIn("skipping", harness.read_text(log))
        self.assertEqual(self.stop(proc), 0)


if __name__ == "__main__":
    unittest.main()
