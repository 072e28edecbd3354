"""A real X server with two real outputs side by side, the second one upright: Xorg on its dummy
driver (Xvfb's outputs cannot be added, and the desktops that draw per output ignore the monitors
`xrandr --setmonitor` lays over one). DUMMY0 is primary, 640x400 at (0, 0); DUMMY1 is 400x640 at
(640, 0)."""

import os
import shutil

import harness
import real_desktop

PRIMARY = ("DUMMY0", 0, 0, 640, 400)
UPRIGHT = ("DUMMY1", 640, 0, 400, 640)

XORG_CONF = """Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline "640x400" 20.00 640 648 656 664 400 408 416 424
    Modeline "400x640" 20.00 400 408 416 424 640 648 656 664
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 1280 1280
    EndSubSection
EndSection
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
"""


def why_not():
    """Why this machine cannot run the two-output server, or None."""
    if not shutil.which("Xorg"):
        return "Xorg is not installed (Debian package xserver-xorg-core)"
    if not os.path.exists("/usr/lib/xorg/modules/drivers/dummy_drv.so"):
        return "Xorg's dummy driver is not installed (Debian package xserver-xorg-video-dummy)"
    if os.geteuid() != 0:
        return "Xorg takes a configuration file of the test's own only when run as root"
    return None


def centre(output):
    _, x, y, width, height = output
    return x + width // 2, y + height // 2


class TwoMonitorDesktop(harness.Desktop):
    def start_x(self):
        conf = os.path.join(self.tmp, "xorg.conf")
        with open(conf, "w") as f:
            f.write(XORG_CONF)
        self.start_display_server(["Xorg", "-config", conf, "-logfile", os.path.join(self.tmp, "xorg.log"),
                                   "-noreset", "-nolisten", "tcp", "-novtswitch", "-sharevts"],
                                  "Xorg", env=self.env)
        for name, *_ in (PRIMARY, UPRIGHT):
            for mode in ("640x400", "400x640"):
                self.run(["xrandr", "--addmode", name, mode])
        layout = []
        for output, primary in ((PRIMARY, True), (UPRIGHT, False)):
            name, x, y, width, height = output
            layout += ["--output", name, "--mode", "%dx%d" % (width, height), "--pos", "%dx%d" % (x, y)]
            if primary:
                layout.append("--primary")
        self.run(["xrandr"] + layout, check=True)
        # Started right after the layout, xfdesktop drew the first output only (3 runs of 3);
        # after one more client asked for RandR's monitors it drew both (8 of 8).
        harness.wait_for(lambda: all(name in self.run(["xrandr", "--listmonitors"]).stdout
                                     for name, *_ in (PRIMARY, UPRIGHT)),
                         what="both outputs among RandR's monitors")
        return self


class TwoMonitorTestCase(harness.DesktopTestCase):
    def setUp(self):
        reason = why_not()
        if reason:
            self.skipTest(reason)
        self.desk = TwoMonitorDesktop().start_x()
        self.addCleanup(self.desk.close)


def check_each_monitor_shows_a_picture_of_its_shape(test, desk, env, applied_line, turn=False):
    """Murivo with EachMonitor=1 on the one-second rotation, with one landscape and one portrait
    picture: the landscape output must show the landscape one and the upright output the portrait
    one, and keep them over the following changes. `applied_line` is the backend's log line for a
    set per monitor. With `turn`, the upright output is then made a landscape one."""
    folder = os.path.join(desk.tmp, "pictures")
    os.makedirs(folder)
    harness.make_picture(os.path.join(folder, "wide.bmp"), "magenta", "320x200")
    harness.make_picture(os.path.join(folder, "tall.bmp"), "cyan", "200x320")
    ini = harness.write_ini(os.path.join(desk.tmp, "murivo.ini"), [folder], interval=11,
                            platform={"EachMonitor": "1"})
    proc, log = harness.spawn_logged(desk, [harness.MURIVO_BIN, "--config", ini], "murivo.log",
                                     dict(real_desktop.BACKEND_LOG, **env))
    reader = real_desktop.ScreenReader(desk.display)
    test.addCleanup(reader.close)
    expected = [real_desktop.COLOURS["magenta"], real_desktop.COLOURS["cyan"]]

    def shown():
        return [reader.pixel(*centre(output)) for output in (PRIMARY, UPRIGHT)]

    def right():
        return all(real_desktop.near(colour, want) for colour, want in zip(shown(), expected))

    # Until the headers are read a picture fits any monitor; from then on every change gives the
    # landscape output the landscape picture and the upright one the portrait picture.
    try:
        harness.wait_for(right, timeout=40, what="a picture per monitor")
    except AssertionError:
        raise AssertionError("screen %s, log %s" % (shown(), harness.read_text(log)[-800:])) from None
    changes = harness.read_text(log).count(applied_line)
    harness.wait_for(lambda: harness.read_text(log).count(applied_line) >= changes + 2,
                     timeout=20, what="two more changes")
    test.assertTrue(right(), shown())
    if turn:
        # Turned to landscape while Murivo runs, the second output takes landscape pictures from
        # the next change on; the list's one landscape picture then shows on both.
        name, x, y, _, _ = UPRIGHT
        desk.run(["xrandr", "--output", name, "--mode", "640x400", "--pos", "%dx%d" % (x, y)],
                 check=True)
        try:
            harness.wait_for(lambda: real_desktop.near(reader.pixel(x + 320, y + 200), expected[0]),
                             timeout=30, what="the landscape picture on the turned output")
        except AssertionError:
            raise AssertionError("screen %s, log %s" % (reader.pixel(x + 320, y + 200),
                                                        harness.read_text(log)[-800:])) from None
    test.assertEqual(test.stop(proc), 0)
