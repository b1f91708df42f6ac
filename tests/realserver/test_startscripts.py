"""The team scripts as a user runs them: a server of the test's own (default settings) in the
namespace t-startscripts, scripts/start.sh started there in a scratch directory brings up 11
players that all get robots (seen on the monitor port), and scripts/stop.sh ends every one of them
(the robots leave the field)."""
import os
import re
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

import realserver as rs

NETNS = "t-startscripts"
TEAM = "StartCheck"
PLAYERS = 11


def in_netns(name):
    try:
        a, b = os.stat("/proc/self/ns/net"), os.stat("/run/netns/" + name)
    except OSError:
        return False
    return (a.st_ino, a.st_dev) == (b.st_ino, b.st_dev)


rs.require_server()
if not in_netns(NETNS):
    # Everything below, the monitor connection included, runs inside the namespace.
    if not os.path.exists("/run/netns/" + NETNS):
        subprocess.run(["ip", "netns", "add", NETNS], check=True)
        subprocess.run(["ip", "netns", "exec", NETNS, "ip", "link", "set", "lo", "up"], check=True)
    sys.stdout.flush()
    os.execvp("ip", ["ip", "netns", "exec", NETNS, sys.executable] + sys.argv)

checks = rs.Checks("realserver_startscripts")
teamagent = rs.program("teamagent")
ROBOT = re.compile(r"\(resetMaterials ([^)]*)\)")


class Monitor:
    """Reads the monitor stream as it comes and keeps the left team's robots (uniform numbers)
    of the latest full scene state."""

    def __init__(self):
        self.sock = socket.create_connection(("127.0.0.1", 3200), timeout=5)
        self.sock.settimeout(None)
        self.cond = threading.Condition()
        self.latest, self.states, self.error = set(), 0, None
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        buf = b""
        try:
            while True:
                data = self.sock.recv(1 << 20)
                if not data:
                    raise RuntimeError("monitor connection closed")
                buf += data
                while len(buf) >= 4 and len(buf) >= 4 + struct.unpack("!I", buf[:4])[0]:
                    n = struct.unpack("!I", buf[:4])[0]
                    msg, buf = buf[4:4 + n].decode("ascii", "replace"), buf[4 + n:]
                    if "(RSG " in msg:
                        self.full_state(msg)
        except Exception as exc:
            with self.cond:
                self.error = exc
                self.cond.notify_all()

    def full_state(self, msg):
        unums = set()
        for mats in ROBOT.findall(msg):
            names = mats.split()
            if "matLeft" in names:
                unums.update(int(m[6:]) for m in names if m.startswith("matNum") and m[6:].isdigit())
        with self.cond:
            self.latest, self.states = unums, self.states + 1
            self.cond.notify_all()

    def robots(self, timeout):
        """The robots of a full state asked for now (None: none came)."""
        with self.cond:
            seen = self.states
        self.sock.sendall(struct.pack("!I", 14) + b"(reqfullstate)")
        with self.cond:
            self.cond.wait_for(lambda: self.states > seen or self.error, timeout)
            if self.error:
                raise RuntimeError(str(self.error))
            return set(self.latest) if self.states > seen else None


def wait_robots(monitor, want, timeout):
    """The robots of the last full state seen within timeout (None: no full state came)."""
    end = time.monotonic() + timeout
    seen = None
    while time.monotonic() < end:
        got = monitor.robots(2.0)
        if got is not None:
            seen = got
            if want(seen):
                break
        time.sleep(0.2)
    return seen


def alive(pid):
    """True while the process runs teamagent (not a zombie, not a reused process id)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            argv0 = f.read().split(b"\0")[0].decode()
    except (OSError, IndexError, UnicodeDecodeError):
        return False
    return state != "Z" and os.path.basename(argv0) == "teamagent"


def stop(proc, grace):
    """SIGINT, then SIGKILL after grace seconds, to the process group this test started."""
    if proc.poll() is None:
        os.killpg(proc.pid, signal.SIGINT)
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()


t0 = time.monotonic()
with tempfile.TemporaryDirectory(prefix="realserver-startscripts-") as tmp:
    work = os.path.join(tmp, "work")
    os.makedirs(work)
    env = dict(os.environ, RCSS3D_HOME=os.path.join(tmp, "home"), TEAMAGENT=teamagent)
    with open(os.path.join(tmp, "server.log"), "wb") as log:
        server = subprocess.Popen([os.path.join(rs.SERVER_ROOT, "bin", "rcssserver3d-run")], cwd=tmp, env=env,
                                  stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                  start_new_session=True)
    pids = []
    started = None
    running = []
    try:
        monitor = None
        for _ in range(100):
            try:
                monitor = Monitor()
                break
            except OSError:
                if server.poll() is not None:
                    break
                time.sleep(0.1)
        if monitor is None:
            print("FAILED: the server did not open its monitor port (status %s)" % server.poll())
            sys.exit(1)
        script = os.path.join(rs.SOURCE_DIR, "scripts")
        start = subprocess.run(["bash", os.path.join(script, "start.sh"), "127.0.0.1", "3100", TEAM], cwd=work,
                               env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)
        checks.expect(start.returncode == 0, "start.sh failed (%d): %s" % (start.returncode, start.stdout.strip()))
        pidfile = os.path.join(work, "run", TEAM + ".pids")
        if os.path.isfile(pidfile):
            with open(pidfile) as f:
                pids = [int(line) for line in f if line.strip().isdigit()]
        checks.expect(len(pids) == PLAYERS, "start.sh recorded %d players, not %d" % (len(pids), PLAYERS))
        started = wait_robots(monitor, lambda s: len(s) >= PLAYERS, 30)
        checks.expect(started == set(range(1, PLAYERS + 1)),
                      "robots on the field: %s, not 1 to %d" % (started and sorted(started), PLAYERS))
        stop_run = subprocess.run(["bash", os.path.join(script, "stop.sh"), TEAM], cwd=work, env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=30)
        checks.expect(stop_run.returncode == 0, "stop.sh failed (%d): %s" % (stop_run.returncode, stop_run.stdout))
        left = wait_robots(monitor, lambda s: not s, 10)
        running = [pid for pid in pids if alive(pid)]
        checks.expect(not running, "players still running after stop.sh: %s" % running)
        checks.expect(left == set(), "robots still on the field after stop.sh: %s" % (left and sorted(left)))
    finally:
        for pid in pids:    # the players start.sh started for this test, if stop.sh left any
            if alive(pid):
                os.kill(pid, signal.SIGKILL)
        stop(server, 5)
checks.finish("start.sh brought up %d of %d robots, stop.sh ended %d players; %.0f s wall"
              % (len(started or ()), PLAYERS, len(pids) - len(running) if pids else 0, time.monotonic() - t0))
