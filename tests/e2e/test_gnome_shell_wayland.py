"""The real binary on the real GNOME Shell 43 on Wayland, headless (`gnome-shell --wayland
--headless --virtual-monitor 1280x800`), with private session and system buses and the real
dconf: Murivo runs as a Wayland client and the shell draws the background from GSettings. The
screen is read through the shell's Screenshot interface, which answers a caller that owns the
name org.gnome.Screenshot (43 has no unsafe mode). GNOME Shell has no tray: the notice about it
goes to the shell's notification service (which needs gjs). One test: the shell is heavy to
start. Skipped where gnome-shell is not installed."""

import os
import shutil
import struct
import subprocess
import sys
import threading
import unittest
import zlib

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import real_desktop  # noqa: E402
from harness import wait_for  # noqa: E402

GNOME = {"XDG_CURRENT_DESKTOP": "GNOME", "XDG_SESSION_TYPE": "wayland"}
NOTICE = "Murivo 아이콘을 보여 줄 알림 영역이 없습니다"


def png_first_pixel(data):
    """The (r, g, b) of the first pixel of an 8-bit RGB or RGBA PNG, as the shell writes them."""
    chunks, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.setdefault(kind, b"")
        chunks[kind] += data[at + 8:at + 8 + length]
        at += 12 + length
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    if depth != 8 or colour not in (2, 6):
        return None
    row = zlib.decompress(chunks[b"IDAT"])
    return tuple(row[1:4])  # after the first row's filter byte; a 1x1 image needs no unfiltering


class ShellScreen:
    """Reads one pixel at a time through org.gnome.Shell.Screenshot, owning org.gnome.Screenshot."""

    def __init__(self, address, folder):
        import dbus  # Debian's python3-dbus

        self._bus = dbus.bus.BusConnection(address)
        self._bus.request_name("org.gnome.Screenshot")
        self._shot = dbus.Interface(self._bus.get_object("org.gnome.Shell.Screenshot",
                                                         "/org/gnome/Shell/Screenshot"),
                                    "org.gnome.Shell.Screenshot")
        self._folder = folder
        self._lock = threading.Lock()

    def pixel(self, x, y):
        with self._lock:  # one file for every call, and the samplers run in threads
            path = os.path.join(self._folder, "pixel.png")
            try:
                done, _ = self._shot.ScreenshotArea(x, y, 1, 1, False, path)
                with open(path, "rb") as f:
                    return png_first_pixel(f.read()) if done else None
            except Exception:  # the shell not up yet, or busy: no reading this time
                return None

    def close(self):
        self._bus.close()


@unittest.skipUnless(shutil.which("gnome-shell"), "gnome-shell is not installed")
class GnomeShellWaylandTest(unittest.TestCase):
    def start_shell(self, desk):
        """The shell, once it says it has started. Now and then (1 start in 3 with three shells
        on two cores, never in 30 starts of the shell alone) it stops for good at start-up,
        after its PolKit message and before it loads the background, long before any client
        connects: then that shell is ended and one more is started."""
        for attempt in (1, 2):
            shell, log = harness.spawn_logged(
                desk, ["gnome-shell", "--wayland", "--headless", "--virtual-monitor", "1280x800",
                       "--no-x11", "--sm-disable"], "gnome-shell-%d.log" % attempt, GNOME)
            try:
                wait_for(lambda: "GNOME Shell started" in harness.read_text(log) or shell.poll() is not None,
                         timeout=45, what="GNOME Shell")
            except AssertionError:
                if attempt == 2:
                    self.fail("GNOME Shell did not start twice; its log ends: %s" % harness.read_text(log)[-2000:])
                shell.kill()
                shell.wait()
                continue
            self.assertIsNone(shell.poll(), harness.read_text(log)[-2000:])
            return shell, log

    def test_background_follows_the_picture_and_the_notice_is_a_notification(self):
        desk = harness.Desktop()
        self.addCleanup(desk.close)
        system_bus = desk.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        desk.env["DBUS_SYSTEM_BUS_ADDRESS"] = system_bus.stdout.readline().strip()
        address = harness.start_session_bus(desk)
        desk.env["GSETTINGS_BACKEND"] = "dconf"
        desk.env.pop("DISPLAY", None)
        shell, shell_log = self.start_shell(desk)
        desk.env.update({"WAYLAND_DISPLAY": "wayland-0", "QT_QPA_PLATFORM": "wayland"})
        screen = ShellScreen(address, desk.tmp)
        self.addCleanup(screen.close)
        wait_for(lambda: screen.pixel(640, 400), timeout=30, what="the shell's screenshot")

        # A watch on the bus for the notice, sent to the notification service.
        monitor, monitor_log = harness.spawn_logged(
            desk, ["dbus-monitor", "--session", "interface='org.freedesktop.Notifications',member='Notify'"],
            "notify.log")
        wait_for(lambda: "NameAcquired" in harness.read_text(monitor_log) or monitor.poll() is not None,
                 what="dbus-monitor")

        # The shell starts in its overview, which shows the background inside a frame: a point
        # well inside it (one only: each reading is a screenshot, sampled every 20 ms). The shell
        # watches the picture's file and reloads new contents itself, whatever Murivo does; that
        # reload may show its backdrop colour (#023c88) for a frame, for an in-place write as for
        # a rename (seen at a load average of 40): there only the end is checked.
        checks = real_desktop.ApplyChecks(self, desk, lambda: screen.pixel(640, 400), [(640, 400)],
                                          rewrite_while_hidden=False, pixel=screen.pixel,
                                          rereads_in_place_writes=True, rereads_renamed_files=True)
        picture, log = checks.run_murivo(GNOME, "GSettings keeps")
        self.assertIn("wallpaper backend gnome", harness.read_text(log))

        # No tray here: the notice goes to the shell's notification service, not to stderr.
        ini = harness.write_ini(os.path.join(desk.tmp, "once.ini"), [checks.folder], interval=10)
        sent = harness.read_text(monitor_log).count(NOTICE)  # by the runs before, if they lasted
        proc, log = harness.spawn_logged(desk, [harness.MURIVO_BIN, "--config", ini], "notice.log", GNOME)
        wait_for(lambda: harness.read_text(monitor_log).count(NOTICE) > sent, timeout=30,
                 what="the notice sent to the notification service (%s)" % harness.read_text(log)[-500:])
        self.assertTrue(real_desktop.bus_has_name(desk, "org.freedesktop.Notifications"))
        self.assertNotIn(NOTICE, harness.read_text(log))
        proc.terminate()
        self.assertEqual(proc.wait(timeout=10), 0)


if __name__ == "__main__":
    unittest.main()
