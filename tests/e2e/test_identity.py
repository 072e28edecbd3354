"""The program's identity as a desktop sees it, with the real binary under Xvfb at 1x and 2x
(QT_SCALE_FACTOR): its windows carry the program's icon in every drawn size (_NET_WM_ICON) and
the class the desktop entry names (WM_CLASS, StartupWMClass); the StatusNotifierItem (on a
private session bus with the stand-in watcher) is titled Murivo, names the icon of the installed
theme and carries pictures from 16 to 64 px."""

import os
import re
import shutil
import subprocess
import unittest

import dbus

import harness
from harness import wait_for

ITEM = "org.kde.StatusNotifierItem"
APP_ID = "net.murivo.Murivo"
ICONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "res", "icons")
SETTINGS = "윈도우 배경 화면 자동 변경 (Ver 0.1)"
NAVIGATION = "윈도우 배경 탐색"


def entry_value(key):
    path = os.path.join(os.path.dirname(ICONS), APP_ID + ".desktop.in")
    with open(path, encoding="utf-8") as f:
        return re.search(r"^%s=(.*)$" % key, f.read(), re.M).group(1)


class Identity(harness.DesktopTestCase):
    def start(self, scale):
        # The icon installed in a theme of this desktop's own, as the package installs it.
        share = os.path.join(self.desk.tmp, "share")
        for size in (16, 32, 48, 64, 128, 256):
            folder = os.path.join(share, "icons", "hicolor", "%dx%d" % (size, size), "apps")
            os.makedirs(folder)
            shutil.copy(os.path.join(ICONS, "murivo-%d.png" % size), os.path.join(folder, APP_ID + ".png"))
        self.desk.env["XDG_DATA_DIRS"] = share + ":/usr/share"
        self.desk.env["QT_SCALE_FACTOR"] = str(scale)
        self.bus = dbus.bus.BusConnection(harness.start_session_bus(self.desk))
        self.addCleanup(self.bus.close)
        _, watcher_log = harness.start_sni_watcher(self.desk)
        self.ini = harness.write_ini(os.path.join(self.desk.tmp, "murivo.ini"), [])
        self.proc, _ = harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", self.ini],
                                            "murivo.log")
        service = wait_for(lambda: [l.split()[1] for l in harness.read_text(watcher_log).splitlines()
                                    if l.startswith("registered ")], what="the item")[0]
        self.item = self.bus.get_object(service, "/StatusNotifierItem")

    def command(self, verb):
        self.assertEqual(self.desk.run([harness.MURIVO_BIN, "--config", self.ini, verb]).returncode, 0)

    def window(self, title):
        for w in harness.app_windows(self.desk):
            if w.parent is None and harness.is_viewable(self.desk, w.id) and self.prop(w.id, "_NET_WM_NAME") == '"%s"' % title:
                return w.id
        return None

    def prop(self, wid, name):
        env = dict(self.desk.env, LANG="C.UTF-8")
        out = subprocess.run(["xprop", "-id", wid, "-notype", name], env=env, capture_output=True,
                             text=True).stdout
        return out.split("=", 1)[1].strip() if "=" in out else ""

    def icon_sizes(self, wid):
        out = subprocess.run(["xprop", "-id", wid, "-notype", "_NET_WM_ICON"], env=self.desk.env,
                             capture_output=True, text=True).stdout
        return sorted({(int(w), int(h)) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", out)})

    def arrow_rows(self, wid):
        """The rows of the first command link's arrow (its green fill) in the window's picture,
        each as the columns the fill covers."""
        ppm = subprocess.run(["import", "-window", wid, "-depth", "8", "ppm:-"], env=self.desk.env,
                             capture_output=True, check=True).stdout
        magic, width, height, _, pixels = ppm.split(maxsplit=4)
        width, height = int(width), int(height)
        rows = []
        for y in range(height):
            line = pixels[y * width * 3:(y + 1) * width * 3]
            filled = tuple(x for x in range(width) if line[3 * x:3 * x + 3] == b"\x00\xff\x00")
            if filled:
                rows.append(filled)
            elif rows:
                break
        return rows

    def check(self, scale):
        self.start(scale)
        props = self.item.GetAll(ITEM, dbus_interface=dbus.PROPERTIES_IFACE)
        self.assertEqual(str(props["Title"]), "Murivo")
        self.assertEqual(str(props["IconName"]), APP_ID)
        sizes = sorted({(int(w), int(h)) for w, h, _ in props["IconPixmap"]})
        for size in (16, 32, 48, 64):
            self.assertIn((size, size), sizes)
        self.assertLessEqual(max(sizes), (64 * scale, 64 * scale), sizes)

        wm_class = entry_value("StartupWMClass")
        # Each drawn size at the screen's scale, as far as Qt goes (128 device pixels).
        drawn = [(s * scale, s * scale) for s in (16, 32, 48, 64, 128, 256) if s * scale <= 128]
        for verb, title in (("--settings", SETTINGS), ("--navigate", NAVIGATION)):
            self.command(verb)
            wid = wait_for(lambda: self.window(title), what="the window %s" % title)
            self.assertEqual(self.icon_sizes(wid), drawn, title)
            self.assertEqual(self.prop(wid, "WM_CLASS"), '"murivo", "%s"' % wm_class, title)
        # The navigation window's arrow is drawn at the screen's resolution: its slanted edges
        # step by one device pixel, where a picture drawn at 1x and doubled steps by two.
        rows = wait_for(lambda: self.arrow_rows(self.window(NAVIGATION)), what="the arrow")
        widths = [len(r) for r in rows]
        self.assertIn(1, {b - a for a, b in zip(widths, widths[1:])}, widths)
        self.command("--quit")
        self.assertEqual(self.proc.wait(timeout=10), 0)

    def test_at_normal_scale(self):
        self.check(1)

    def test_at_double_scale(self):
        self.check(2)


if __name__ == "__main__":
    unittest.main()
