"""The real binary on desktops beyond X11 and GNOME, with nothing configured: XFCE through its
real settings daemon (xfconfd, started by the session bus on demand) and sway (a real headless
compositor). Skipped where the desktop is not installed."""

import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import wait_for  # noqa: E402

XFCONFD = "/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"
COLOURS = {"red": (255, 0, 0), "lime": (0, 255, 0), "blue": (0, 0, 255)}
CHOICE_LOG = {"QT_LOGGING_RULES": "murivo.wallpaper.info=true"}


class DesktopsTest(harness.DesktopTestCase):
    def pictures(self):
        folder = os.path.join(self.desk.tmp, "pics")
        os.makedirs(folder)
        for name in ("red", "lime", "blue"):
            harness.make_picture(os.path.join(folder, "%s 'x'.bmp" % name), name)
        ini = harness.write_ini(os.path.join(self.desk.tmp, "m.ini"), [folder], interval=11)
        out = subprocess.run([harness.MURIVO_BIN, "--config", ini, "--list"], env=self.desk.env,
                             capture_output=True, check=True).stdout
        return ini, [p.decode() for p in out.splitlines()]

    def start(self, ini, extra_env):
        proc, log = harness.spawn_logged(self.desk, [harness.MURIVO_BIN, "--config", ini],
                                         "murivo.log", dict(CHOICE_LOG, **extra_env))
        return proc, log

    @unittest.skipUnless(os.path.exists(XFCONFD), "xfconf is not installed")
    def test_xfce_backdrops_follow_the_rotation(self):
        import dbus  # Debian's python3-dbus

        channel = os.path.join(self.desk.env["XDG_CONFIG_HOME"], "xfce4/xfconf/xfce-perchannel-xml")
        os.makedirs(channel)
        with open(os.path.join(channel, "xfce4-desktop.xml"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<channel name="xfce4-desktop" version="1.0">'
                    '<property name="backdrop" type="empty"><property name="screen0" type="empty">'
                    '<property name="monitorHDMI-1" type="empty"><property name="workspace0" type="empty">'
                    '<property name="last-image" type="string" value="/old.jpg"/></property></property>'
                    '<property name="monitorDP-1" type="empty"><property name="workspace0" type="empty">'
                    '<property name="last-image" type="string" value="/old.jpg"/></property></property>'
                    '</property></property></channel>\n')
        # A bus that starts services from the system's service files: xfconfd comes up on demand,
        # with this desktop's private configuration folder.
        address = harness.start_session_bus(self.desk)
        ini, order = self.pictures()
        proc, log = self.start(ini, {"XDG_CURRENT_DESKTOP": "XFCE"})
        xfconf = dbus.Interface(dbus.bus.BusConnection(address).get_object(
            "org.xfce.Xfconf", "/org/xfce/Xfconf"), "org.xfce.Xfconf")

        def images():
            found = xfconf.GetAllProperties("xfce4-desktop", "/backdrop")
            return sorted(set(str(v) for k, v in found.items() if k.endswith("/last-image")))

        for path in order[1:] + order[:1]:
            wait_for(lambda: images() == [path], timeout=20,
                     what="both monitors showing %s (have %s)" % (path, images()))
        self.assertIn("wallpaper backend xfce", harness.read_text(log))
        self.assertEqual(self.stop(proc), 0)

    @unittest.skipUnless(shutil.which("sway") and shutil.which("grim"), "sway or grim missing")
    def test_sway_background_follows_the_rotation(self):
        # sway will not run as root; its folders must then be open to the user it runs as.
        run = os.path.join(self.desk.tmp, "sway-run")
        os.makedirs(run, mode=0o700)
        command = ["sway", "-c", os.path.join(self.desk.tmp, "sway.config")]
        with open(command[-1], "w") as f:
            f.write("")
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chmod(self.desk.tmp, 0o755)
            os.chown(run, nobody.pw_uid, nobody.pw_gid)
            command = ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid,
                       "--clear-groups"] + command
        harness.spawn_logged(self.desk, command, "sway.log", {
            "XDG_RUNTIME_DIR": run, "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
            "WLR_LIBINPUT_NO_DEVICES": "1"})
        sockets = wait_for(lambda: [n for n in os.listdir(run) if n.startswith("sway-ipc.")],
                           what="sway's socket")
        wait_for(lambda: "wayland-1" in os.listdir(run), what="sway's display")
        sway_env = {"SWAYSOCK": os.path.join(run, sockets[0]), "WAYLAND_DISPLAY": "wayland-1",
                    "XDG_RUNTIME_DIR": run}
        ini, order = self.pictures()
        os.chmod(os.path.dirname(order[0]), 0o755)
        proc, log = self.start(ini, sway_env)

        shot = os.path.join(self.desk.tmp, "shot.png")

        def centre():
            env = dict(self.desk.env, **sway_env)
            if subprocess.run(["grim", shot], env=env, capture_output=True).returncode != 0:
                return None
            out = subprocess.run(["convert", shot, "-format", "%[pixel:p{640,360}]", "info:"],
                                 capture_output=True, text=True).stdout
            return tuple(int(v) for v in out[out.index("(") + 1:out.index(")")].split(",")[:3])

        for path in order[1:] + order[:1]:
            colour = COLOURS[os.path.basename(path).split(" ")[0]]
            wait_for(lambda: centre() == colour, timeout=20, what="sway showing %s" % path)
        self.assertIn("wallpaper backend sway", harness.read_text(log))
        self.assertEqual(self.stop(proc), 0)


if __name__ == "__main__":
    unittest.main()
