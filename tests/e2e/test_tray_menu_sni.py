"""The tray icon's menu on a StatusNotifierItem host: the real binary on a private session bus with
the stand-in watcher. Such a host reads the item's exported menu (com.canonical.dbusmenu) and
sends the user's pick back as an event; the program never pops a menu of its own there."""

import os
import unittest

import dbus

import harness
import tray_menu_common as common
from harness import wait_for

ITEM = "org.kde.StatusNotifierItem"
DBUSMENU = "com.canonical.dbusmenu"
SETTINGS_TITLE = "^윈도우 배경 화면 자동 변경 \\(Ver 0\\.1\\)$"


class TrayMenuOnStatusNotifierHost(harness.DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.bus = dbus.bus.BusConnection(harness.start_session_bus(self.desk))
        self.addCleanup(self.bus.close)
        _, self.watcher_log = harness.start_sni_watcher(self.desk)

        folder = common.colour_pictures(self.desk)
        self.record = os.path.join(self.desk.tmp, "applied")
        script = os.path.join(self.desk.tmp, "apply.sh")
        with open(script, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % self.record)
        os.chmod(script, 0o755)
        # Type 9: the rotation runs, and no tick comes during the test.
        ini = harness.write_ini(os.path.join(self.desk.tmp, "murivo.ini"), [folder], interval=9,
                                platform={"WallpaperCommand": script + " %f"})
        self.order = common.rotation_order(self.desk, ini)
        self.url_record = common.fake_url_handler(self.desk)
        self.proc, self.log = harness.spawn_logged(
            self.desk, [harness.MURIVO_BIN, "--config", ini], "murivo.log", harness.TRAY_LOG_ENV)
        service = wait_for(lambda: [l.split()[1] for l in common.lines(self.watcher_log)
                                    if l.startswith("registered ")], what="the item")[0]
        item = self.bus.get_object(service, "/StatusNotifierItem")
        self.item = dbus.Interface(item, ITEM)
        self.menu_path = str(item.Get(ITEM, "Menu", dbus_interface=dbus.PROPERTIES_IFACE))
        self.menu = dbus.Interface(self.bus.get_object(service, self.menu_path), DBUSMENU)

    def rows(self):
        """The exported menu's top-level rows as (id, label) pairs; (id, None) for a separator."""
        _, (_, _, children) = self.menu.GetLayout(0, -1, dbus.Array([], signature="s"))
        rows = []
        for child in children:
            item_id, props, _ = child
            visible = bool(props.get("visible", True))
            if not visible:
                continue
            if str(props.get("type", "standard")) == "separator":
                rows.append((int(item_id), None))
            else:
                rows.append((int(item_id), str(props.get("label", ""))))
        return rows

    def labels(self):
        return [label for _, label in self.rows()]

    def click(self, row):
        item_id = self.rows()[row][0]
        self.menu.Event(item_id, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))

    def expected_labels(self, first):
        return [first] + [r[0] if r else None for r in common.ROWS[1:]]

    def applied(self):
        return common.lines(self.record)

    def test_the_exported_menu_holds_the_rows_and_runs_each_pick_once(self):
        self.assertEqual(self.menu_path, "/MenuBar")
        self.assertEqual(self.labels(), self.expected_labels("일시 정지"))
        # A host asks before it shows the menu; the rows stay the same items.
        ids = [i for i, _ in self.rows()]
        self.menu.AboutToShow(0)
        self.assertEqual([i for i, _ in self.rows()], ids)

        # Pause: the first row offers to resume, without the host having to ask again.
        self.click(0)
        wait_for(lambda: self.labels()[0] == common.RESUME, what="the resume label")
        self.assertEqual(self.labels(), self.expected_labels(common.RESUME))
        self.assertEqual([i for i, _ in self.rows()], ids)

        # Next: one picture applied, the list's second one.
        self.click(3)
        wait_for(self.applied, what="the wallpaper command")
        self.assertEqual(self.labels()[0], common.RESUME, "next touched the rotation")
        self.assertIsNone(common.stays(self.applied, [self.order[1]], 1.0))

        # Resume, then previous.
        self.click(0)
        wait_for(lambda: self.labels()[0] == "일시 정지", what="the pause label again")
        self.click(4)
        wait_for(lambda: len(self.applied()) == 2, what="the previous picture")
        self.assertEqual(self.applied(), [self.order[1], self.order[0]])

        # Update: the desktop's URL handler gets the address once.
        self.click(7)
        wait_for(lambda: common.lines(self.url_record), timeout=10, what="the URL handler")
        self.assertIsNone(common.stays(lambda: common.lines(self.url_record),
                                       ["1 " + common.UPDATE_ADDRESS], 1.0))

        # Exit: the process ends and the item leaves the watcher.
        self.click(8)
        self.assertEqual(self.proc.wait(timeout=10), 0)
        wait_for(lambda: any(l.startswith("unregistered ") for l in common.lines(self.watcher_log)),
                 what="the item to leave the watcher")
        self.assertEqual(self.applied(), [self.order[1], self.order[0]])

    def find_settings(self):
        out = self.desk.run(["xdotool", "search", "--onlyvisible", "--name", SETTINGS_TITLE]).stdout
        return out.split()

    def test_activation_opens_the_settings_and_navigation_stops_the_rotation(self):
        # Such hosts report no double-click: the single activation opens the settings.
        self.item.Activate(10, 10)
        wait_for(self.find_settings, timeout=10, what="the settings dialog")
        self.assertEqual(len(self.find_settings()), 1)
        # The dialog stops the rotation while it is open.
        wait_for(lambda: self.labels()[0] == common.RESUME, what="the resume label")

        self.click(5)
        navi = wait_for(lambda: self.desk.run(["xdotool", "search", "--onlyvisible", "--name",
                                               "^윈도우 배경 탐색$"]).stdout.split(),
                        what="the navigation window")
        self.assertEqual(len(navi), 1)
        self.assertEqual(self.labels()[0], common.RESUME)
        self.assertEqual(self.stop(self.proc), 0)
        self.assertEqual(self.applied(), [])


if __name__ == "__main__":
    unittest.main()
