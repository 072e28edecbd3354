"""The tray icon's popup menu on an XEmbed tray host (tint2 under Xvfb) with the real binary: a
right click opens it at the pointer, the keyboard picks a row, and each command acts on the real
root window, the navigation window and the process."""

import os
import unittest

import harness
import tray_menu_common as common
from harness import wait_for

NAVI_TITLE = "윈도우 배경 탐색"
# The navigation template (167 x 84 dialog units) and its two buttons' rectangles.
NAVI_TEMPLATE = (167, 84)
NAVI_NEXT = (16, 6, 126, 34)
NAVI_PREV = (16, 44, 126, 34)


def override_redirect(desk, wid):
    return "Override Redirect State: yes" in desk.run(["xwininfo", "-id", wid]).stdout


class TrayMenuOnXEmbed(harness.DesktopTestCase):
    def setUp(self):
        super().setUp()
        harness.start_tint2(self.desk)

    def start(self, interval, platform=None):
        folder = common.colour_pictures(self.desk)
        ini = harness.write_ini(os.path.join(self.desk.tmp, "murivo.ini"), [folder],
                                interval=interval, platform=platform)
        self.order = [common.colour_name(p) for p in common.rotation_order(self.desk, ini)]
        self.proc, self.log = harness.spawn_logged(
            self.desk, [harness.MURIVO_BIN, "--config", ini], "murivo.log", harness.TRAY_LOG_ENV)
        self.icon = wait_for(lambda: harness.embedded_icons(self.desk, "tint2"),
                             what="the icon inside tint2")[0]

    def colour(self):
        """The name of the picture the root window shows, or None."""
        # Top right: clear of the panel, the menu and the navigation window.
        rgb = self.desk.pixel(1200, 100)
        for name, expected in common.COLOURS.items():
            if all(abs(a - b) <= 8 for a, b in zip(rgb, expected)):
                return name
        return None

    def following(self, name, step=1):
        return self.order[(self.order.index(name) + step) % len(self.order)]

    def popups(self):
        return [w for w in harness.app_windows(self.desk)
                if w.parent is None and harness.is_viewable(self.desk, w.id)
                and override_redirect(self.desk, w.id)]

    def choose(self, row):
        """Right-clicks the icon, waits for the one popup menu and picks a row (0-based, separators
        included) with the keyboard; returns once the menu has closed."""
        # Two right clicks on one spot within the double-click time make a double click, which
        # the icon ignores for the right button: alternate between two spots far enough apart.
        self.clicks = getattr(self, "clicks", 0) + 1
        spot = 5 if self.clicks % 2 else 16
        self.desk.run(["xdotool", "mousemove", str(self.icon.x + spot), str(self.icon.y + spot),
                       "click", "3"], check=True)
        menu = wait_for(self.popups, what="the popup menu")
        self.assertEqual(len(menu), 1, "the host's own menu popped up as well")
        if row is None:
            keys = ["Escape"]
        else:
            # Down from no active row goes to the first item, and separators are skipped.
            keys = ["Down"] * (row + 1 - common.ROWS[:row].count(None)) + ["Return"]
        self.desk.run(["xdotool", "key", "--delay", "30"] + keys, check=True)
        wait_for(lambda: not self.popups(), what="the menu to close")

    def dismiss(self):
        self.choose(None)

    def navi_window(self):
        out = self.desk.run(["xdotool", "search", "--onlyvisible", "--name",
                             "^%s$" % NAVI_TITLE]).stdout.split()
        return out[0] if len(out) == 1 else None

    def click_navi(self, wid, rect):
        geometry = self.desk.run(["xdotool", "getwindowgeometry", "--shell", wid]).stdout
        values = dict(line.split("=", 1) for line in geometry.split())
        x = round((rect[0] + rect[2] / 2) * int(values["WIDTH"]) / NAVI_TEMPLATE[0])
        y = round((rect[1] + rect[3] / 2) * int(values["HEIGHT"]) / NAVI_TEMPLATE[1])
        self.desk.run(["xdotool", "mousemove", "--window", wid, str(x), str(y), "click", "1"],
                      check=True)

    def test_every_rotation_command_and_exit(self):
        # Type 11 changes the picture every second while the rotation runs.
        self.start(interval=11)
        wait_for(self.colour, timeout=20, what="the first tick's picture")

        self.choose(common.ROWS.index(("일시 정지", 32777)))
        paused = self.colour()
        self.assertIsNotNone(paused)
        self.assertIsNone(common.stays(self.colour, paused, 3.0), "a tick came after the pause")
        # Dismissing the menu runs nothing.
        self.dismiss()
        self.assertEqual(self.colour(), paused)

        # Next and previous change the picture at once and leave the rotation paused.
        self.choose(3)
        wait_for(lambda: self.colour() == self.following(paused), timeout=5,
                 what="the next picture")
        self.assertIsNone(common.stays(self.colour, self.following(paused), 2.0))
        self.choose(4)
        wait_for(lambda: self.colour() == paused, timeout=5, what="the previous picture")

        # Resume: the ticks come again.
        self.choose(0)
        wait_for(lambda: self.colour() != paused, timeout=5, what="a tick after the resume")

        # Quick navigation stops the rotation and shows the window; its buttons step the list.
        self.choose(5)
        navi = wait_for(self.navi_window, what="the navigation window")
        shown = self.colour()
        self.assertIsNone(common.stays(self.colour, shown, 3.0), "a tick came after navigation")
        self.click_navi(navi, NAVI_NEXT)
        wait_for(lambda: self.colour() == self.following(shown), timeout=5,
                 what="the navigation window's next picture")
        self.click_navi(navi, NAVI_PREV)
        wait_for(lambda: self.colour() == shown, timeout=5,
                 what="the navigation window's previous picture")
        self.click_navi(navi, NAVI_PREV)
        wait_for(lambda: self.colour() == self.following(shown, -1), timeout=5,
                 what="the navigation window's previous picture again")

        # Opening it again reuses the one window.
        self.choose(5)
        self.assertEqual(wait_for(self.navi_window, what="the navigation window again"), navi)

        self.choose(8)
        self.assertEqual(self.proc.wait(timeout=10), 0)
        self.assertIn("murivo.tray: delete icon 132 ok", common.lines(self.log))
        self.assertEqual(harness.embedded_icons(self.desk, "tint2"), [])
        self.assertEqual(harness.app_windows(self.desk), [])

    def test_update_opens_the_search_address_in_the_desktops_url_handler_once(self):
        record = common.fake_url_handler(self.desk)
        self.start(interval=9)
        self.choose(7)
        wait_for(lambda: common.lines(record), timeout=10, what="the URL handler's call")
        # The menu works on afterwards, and no second call comes.
        self.dismiss()
        self.assertIsNone(common.stays(lambda: len(common.lines(record)), 1, 1.0))
        self.assertEqual(common.lines(record), ["1 " + common.UPDATE_ADDRESS])
        self.assertEqual(self.stop(self.proc), 0)

    def test_update_with_a_home_page_that_is_no_web_address_opens_nothing(self):
        record = common.fake_url_handler(self.desk)
        self.start(interval=9, platform={"HomePage": "file:///etc"})
        self.choose(7)
        # The command has run by the time the menu opens again.
        self.dismiss()
        self.assertIsNone(common.stays(lambda: common.lines(record), [], 1.0))
        self.assertEqual(self.stop(self.proc), 0)


if __name__ == "__main__":
    unittest.main()
