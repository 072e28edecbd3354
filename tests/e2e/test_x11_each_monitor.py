"""The real binary on plain X11 with EachMonitor=1: Xvfb with two monitors laid over its screen
(`xrandr --setmonitor`), the second upright; the root window shows each monitor a picture of its
shape."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import real_desktop  # noqa: E402
from harness import wait_for  # noqa: E402

WIDE = ("wide", 0, 0, 640, 400)
TALL = ("tall", 640, 0, 400, 640)


class X11EachMonitorTest(harness.DesktopTestCase):
    def setUp(self):
        self.desk = harness.Desktop(1040, 640).start_x()
        self.addCleanup(self.desk.close)

    def test_each_monitor_shows_a_picture_of_its_shape(self):
        desk = self.desk
        for name, x, y, width, height in (WIDE, TALL):
            desk.run(["xrandr", "--setmonitor", name, "%d/0x%d/0+%d+%d" % (width, height, x, y),
                      "none"], check=True)
        harness.start_session_bus(desk)
        folder = os.path.join(desk.tmp, "pictures")
        os.makedirs(folder)
        harness.make_picture(os.path.join(folder, "wide.bmp"), "magenta", "320x200")
        harness.make_picture(os.path.join(folder, "tall.jpg"), "cyan", "200x320")
        ini = harness.write_ini(os.path.join(desk.tmp, "murivo.ini"), [folder], interval=11,
                                platform={"EachMonitor": "1", "Wallpaper": "x11"})
        proc, log = harness.spawn_logged(desk, [harness.MURIVO_BIN, "--config", ini], "murivo.log",
                                         real_desktop.BACKEND_LOG)
        reader = real_desktop.ScreenReader(desk.display)
        self.addCleanup(reader.close)
        expected = {WIDE: real_desktop.COLOURS["magenta"], TALL: real_desktop.COLOURS["cyan"]}

        def right():
            return all(real_desktop.near(reader.pixel(x + w // 2, y + h // 2), colour)
                       for (_, x, y, w, h), colour in expected.items())

        # Until the headers are read a picture fits any monitor; then each takes its shape.
        try:
            wait_for(right, timeout=40, what="a picture per monitor")
        except AssertionError:
            raise AssertionError("screen %s, log %s" % (
                [reader.pixel(x + w // 2, y + h // 2) for (_, x, y, w, h) in expected],
                harness.read_text(log)[-800:])) from None
        # On the bus: Pictures names each monitor's picture, Picture the first monitor's.
        def prop(name):
            return desk.run(["gdbus", "call", "--session", "--dest", "net.murivo.Murivo", "--object-path",
                             "/net/murivo/Murivo", "--method", "org.freedesktop.DBus.Properties.Get",
                             "net.murivo.Murivo", name], timeout=30).stdout.strip()
        wide = os.path.join(folder, "wide.bmp")
        tall = os.path.join(folder, "tall.jpg")
        wait_for(lambda: prop("Pictures") == "(<{'tall': '%s', 'wide': '%s'}>,)" % (tall, wide),
                 what="Pictures on the bus (%s)" % prop("Pictures"))
        self.assertEqual(prop("Picture"), "(<'%s'>,)" % wide)
        self.assertEqual(self.stop(proc), 0)


if __name__ == "__main__":
    unittest.main()
