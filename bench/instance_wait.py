#!/usr/bin/python3
"""How long a start or a command waits for a Murivo that stopped answering.

bench/instance_wait.py MURIVO [CAP_SECONDS]   (default cap: 60)

Runs the real program on a private Xvfb, stops it (SIGSTOP) and measures, each capped at
CAP_SECONDS (a wait that reaches the cap is killed and printed as "> CAP"):
  - `murivo --next` while the stopped program's backlog still has room (it waits for the answer);
  - the same with the backlog full (it waits to connect);
  - a plain second start with the backlog full: the time from SIGTERM to its end.
"""

import os
import signal
import socket
import subprocess
import sys
import tempfile
import time


def wait_until(condition, seconds, what):
    end = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > end:
            sys.exit("instance_wait: no " + what)
        time.sleep(0.02)


def start_x():
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "640x480x24",
                             "-noreset", "-nolisten", "tcp"], pass_fds=(write_fd,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        return xvfb, ":" + pipe.readline().strip()


def timed(args, env, cap):
    """Wall time of a command, or None when it reached the cap (and was killed)."""
    begin = time.monotonic()
    proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        proc.wait(timeout=cap)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return None
    return time.monotonic() - begin


def holds_lock(pid):
    folder = "/proc/%d/fd" % pid
    try:
        return any(os.readlink(os.path.join(folder, fd)).endswith(".lock") for fd in os.listdir(folder))
    except OSError:
        return False


def shown(seconds, cap):
    return "> %d s" % cap if seconds is None else "%.3f s" % seconds


def main():
    murivo = os.path.abspath(sys.argv[1])
    cap = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    with tempfile.TemporaryDirectory(prefix="murivo-bench-wait-") as home:
        xvfb, display = start_x()
        ini = os.path.join(home, "murivo.ini")
        with open(ini, "w") as f:
            f.write("[WallPaper]\nFOLDER CNT=0\nIntervalType=9\nRandom=0\nStartOnBooting=0\n"
                    "SetupOnStart=0\n")
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=home,
                   XDG_CONFIG_HOME=os.path.join(home, "config"), QT_QPA_PLATFORM="xcb",
                   DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
        program = subprocess.Popen([murivo, "--config", ini], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        folder = os.path.join(home, "murivo")
        sockets = lambda: [n for n in os.listdir(folder) if n.endswith(".socket")] if os.path.isdir(folder) else []
        wait_until(sockets, 20, "socket")
        path = os.path.join(folder, sockets()[0])
        program.send_signal(signal.SIGSTOP)
        callers = []
        try:
            room = timed([murivo, "--config", ini, "--next"], env, cap)
            print("--next, stopped program, backlog with room: %s" % shown(room, cap), flush=True)
            while True:
                caller = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                caller.setblocking(False)
                try:
                    caller.connect(path)
                except BlockingIOError:
                    caller.close()
                    break
                callers.append(caller)
            full = timed([murivo, "--config", ini, "--next"], env, cap)
            print("--next, stopped program, backlog full (%d callers): %s" % (len(callers), shown(full, cap)),
                  flush=True)
            start = subprocess.Popen([murivo, "--config", ini], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            wait_until(lambda: holds_lock(start.pid) or start.poll() is not None, 20, "waiting start")
            if start.poll() is not None:
                sys.exit("instance_wait: the start ended by itself, status %d" % start.returncode)
            time.sleep(0.5)  # well inside its wait
            begin = time.monotonic()
            start.send_signal(signal.SIGTERM)
            try:
                start.wait(timeout=cap)
                ended = time.monotonic() - begin
            except subprocess.TimeoutExpired:
                start.kill()
                start.wait()
                ended = None
        finally:
            for caller in callers:
                caller.close()
            program.send_signal(signal.SIGCONT)
            program.terminate()
            program.wait(timeout=20)
            xvfb.terminate()
            xvfb.wait()
        print("plain start waiting to hand over, SIGTERM to its end: %s" % shown(ended, cap))


if __name__ == "__main__":
    main()
