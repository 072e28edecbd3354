"""The tray icon as a StatusNotifierItem: a private session bus with a stand-in watcher, the real
binary under Xvfb (no XEmbed tray anywhere)."""

import os
import signal
import unittest

import dbus

import harness
from harness import wait_for

TIP = "윈도우 바탕화면 배경 변경"
ITEM = "org.kde.StatusNotifierItem"


class TrayIconAsStatusNotifierItem(harness.DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.address = harness.start_session_bus(self.desk)
        self.bus = dbus.bus.BusConnection(self.address)
        self.addCleanup(self.bus.close)

    def start_murivo_logged(self):
        ini = harness.write_ini(os.path.join(self.desk.tmp, "murivo.ini"), [])
        return harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", ini], "murivo.log",
                                    harness.TRAY_LOG_ENV)

    def registrations(self, watcher_log):
        return [line.split()[1] for line in harness.read_text(watcher_log).splitlines()
                if line.startswith("registered ")]

    def wait_registered(self, watcher_log, count=1):
        return wait_for(lambda: self.registrations(watcher_log)[count - 1:],
                        what="RegisterStatusNotifierItem #%d" % count)[0]

    def tray_lines(self, path):
        return [line for line in harness.read_text(path).splitlines() if line.startswith("murivo.tray:")]

    def wait_log(self, path, line, count=1):
        wait_for(lambda: self.tray_lines(path).count("murivo.tray: " + line) >= count,
                 what="%d x %r in the log" % (count, line))

    def item(self, service):
        return self.bus.get_object(service, "/StatusNotifierItem")

    def check_item(self, service):
        props = self.item(service).GetAll(ITEM, dbus_interface=dbus.PROPERTIES_IFACE)
        # ToolTip is (icon name, icon pixmaps, title, text): Qt puts the tooltip in the title.
        self.assertEqual(str(props["ToolTip"][2]), TIP)
        self.assertIn((32, 32), [(int(w), int(h)) for w, h, _ in props["IconPixmap"]])
        self.assertEqual(str(props["Status"]), "Active")
        return props

    def test_item_registers_with_the_tooltip_and_follows_a_watcher_restart(self):
        watcher, watcher_log = harness.start_sni_watcher(self.desk)
        proc, log = self.start_murivo_logged()
        service = self.wait_registered(watcher_log)
        self.check_item(service)
        self.assertEqual(self.tray_lines(log)[0], "murivo.tray: add icon 132 ok")

        # A host's context-menu request reaches the frame as WM_RBUTTONUP; a secondary activation
        # (middle click) stands for nothing. The second request proves the first one was handled.
        item = dbus.Interface(self.item(service), ITEM)
        item.SecondaryActivate(10, 10)
        item.ContextMenu(10, 10)
        self.wait_log(log, "callback 0x807b id 132 lParam 0x205")
        self.assertEqual(len([l for l in self.tray_lines(log) if "callback" in l]), 1)

        watcher.kill()
        watcher.wait()
        watcher, watcher_log = harness.start_sni_watcher(self.desk, "watcher2.log")
        self.assertEqual(self.wait_registered(watcher_log), service)
        self.wait_log(log, "notice: status notifier watcher registered")
        self.wait_log(log, "add icon 132 ok", count=2)

        self.assertEqual(self.stop(proc, signal.SIGTERM), 0)
        self.assertIn("murivo.tray: delete icon 132 ok", self.tray_lines(log))
        wait_for(lambda: ("unregistered " + service) in harness.read_text(watcher_log),
                 what="the item to leave the watcher")

    def test_item_started_before_the_watcher_registers_when_it_starts(self):
        proc, log = self.start_murivo_logged()
        self.wait_log(log, "add icon 132 failed")
        watcher, watcher_log = harness.start_sni_watcher(self.desk)
        service = self.wait_registered(watcher_log)
        self.check_item(service)
        self.assertEqual(self.stop(proc, signal.SIGTERM), 0)
        self.assertIn("murivo.tray: closing: removing icon 132", self.tray_lines(log))


if __name__ == "__main__":
    unittest.main()
