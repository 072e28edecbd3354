"""A real X server with two real outputs side by side, the second one upright: Xorg on its dummy
driver (Xvfb's outputs cannot be added, and the desktops that draw per output ignore the monitors
`xrandr --setmonitor` lays over one). DUMMY0 is primary, 640x400 at (0, 0); DUMMY1 is 400x640 at
(640, 0)."""

import os
import shutil
import subprocess

import harness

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
        read_fd, write_fd = os.pipe()
        proc = subprocess.Popen(["Xorg", "-displayfd", str(write_fd), "-config", conf,
                                 "-logfile", os.path.join(self.tmp, "xorg.log"), "-noreset",
                                 "-nolisten", "tcp", "-novtswitch", "-sharevts"],
                                pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, env=self.env)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if proc.poll() is not None or not number.strip():
            raise RuntimeError("Xorg did not start")
        self.procs.append(proc)
        self.display = ":" + number.decode().strip()
        self.env["DISPLAY"] = self.display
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
