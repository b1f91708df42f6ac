"""Shared helper of the real-server play trials (tests/realserver/test_*.py).

Finds the trial harness and the installed server, runs trials in sync mode in a network namespace
of the test's own, and collects the checks into one summary line. Without harness, server or root
a test is skipped (exit 77) with the reason, unless ../shared/realserver exists next to the
project: there a skip would hide a broken install, so the test fails instead.
"""
import itertools
import json
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

# The trial harness's command line and reruns are the tuning driver's.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "tune"))
import harness  # noqa: E402

SOURCE_DIR = os.environ.get("REALSERVER_SOURCE_DIR") or os.path.dirname(
    os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD_DIR = os.environ.get("REALSERVER_BUILD_DIR") or os.path.join(SOURCE_DIR, "build")
SHARED_DIR = os.path.normpath(os.path.join(SOURCE_DIR, "..", "shared", "realserver"))
TRIAL = os.environ.get("REALSERVER_TRIAL") or os.path.join(SHARED_DIR, "trial.py")
SERVER_ROOT = os.environ.get("RCSS3D_ROOT") or "/opt/rcssserver3d"
SKIP = 77
# Numbers the trials of this process: a namespace is removed after its trial, so trials that run side by side
# (threads of one test) must never share one.
_TRIAL_NUMBERS = itertools.count(1)


def require_server():
    """Skips or fails the test when the harness, the server or root is missing."""
    missing = []
    if not os.path.isfile(TRIAL):
        missing.append("trial harness %s (REALSERVER_TRIAL)" % TRIAL)
    if not os.access(os.path.join(SERVER_ROOT, "bin", "rcssserver3d-run"), os.X_OK):
        missing.append("server under %s (RCSS3D_ROOT)" % SERVER_ROOT)
    if os.geteuid() != 0:
        missing.append("root, for the trials' network namespaces")
    if not missing:
        return
    reason = "; ".join(missing)
    if os.path.isdir(SHARED_DIR):
        print("FAILED: real-server test not run although %s exists: missing %s" % (SHARED_DIR, reason))
        sys.exit(1)
    print("SKIPPED: no real server: missing %s" % reason)
    sys.exit(SKIP)


def program(name):
    """Path of a program of the build tree; ends the test when it was not built."""
    path = os.path.join(BUILD_DIR, name)
    if not os.access(path, os.X_OK):
        print("FAILED: %s not built" % path)
        sys.exit(1)
    return path


def player(unum, robot_type, team="Alpha", name="teamagent", extra=""):
    """Command line of one player connecting to the trial's server."""
    cmd = "%s -h 127.0.0.1 -p 3100 -u %d -r %d -t %s" % (program(name), unum, robot_type, team)
    return cmd + (" " + extra if extra else "")


def run_trial(netns, players, seconds, kickoff=None, at=(), soccer_vars=(), extra=(), wall_timeout=None,
              connect_stall=15.0, usable=None):
    """Runs one sync-mode trial and returns the harness's JSON result (exit status under "status").

    at: (second, s-expression) trainer commands; soccer_vars: "NAME=VALUE" rules; extra: further harness options.
    In sync mode the server makes a connecting player's agent at once, and waits for its (syn) from its fifth
    cycle on; when the player's scene message comes later than that (a busy machine), the robot is never built
    and the server waits for ever while the player waits for its first perception. So when no player gets its robot for connect_stall wall seconds,
    the trial is stopped and run again, at most twice; "connect_retries" in the result counts that
    (connect_stall=None: no such watch, for trials where a player is meant not to connect). A trial whose player
    ended normally before the harness saw its robot is run again the same way, and so is one whose result
    usable(result) rejects (a set-up the server did not apply).
    """
    # A namespace of this trial's own: two runs of the suite at once (two clones, or a check beside a
    # landing) must not meet on one server port, and it is removed after the trial.
    netns = "%s-%d-%d" % (netns, os.getpid(), next(_TRIAL_NUMBERS))
    try:
        result, retries = harness.rerun_stalled(
            lambda: _trial_once(netns, players, seconds, kickoff, at, soccer_vars, extra, wall_timeout, connect_stall),
            lambda r: r is None or (connect_stall is not None and _outran_harness(r)) or (
                usable is not None and not usable(r)),
            lambda: print("note: trial in %s stalled while a player connected, a player finished before the "
                          "harness saw its robot, or its set-up did not take; run again" % netns))
        if result is None:
            print("FAILED: trial in %s stalled three times while players connected" % netns)
            sys.exit(1)
        result["connect_retries"] = retries
        return result
    finally:
        _end_namespace(netns)


def _end_namespace(netns):
    """Kills what still runs in the trial's namespace, then removes it. A harness stopped while a connection
    stalled has left its server running there (one in about six stalls on a busy machine), and an orphaned server
    spins at full speed for the rest of the suite."""
    pids = subprocess.run(["ip", "netns", "pids", netns], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True).stdout.split()
    for pid in pids:
        try:
            os.kill(int(pid), signal.SIGKILL)
        except (ProcessLookupError, ValueError):
            pass
    subprocess.run(["ip", "netns", "del", netns], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def _outran_harness(result):
    """A player that ended normally before the harness saw its robot: a short sync-mode trial runs far faster
    than real time, and on a busy machine the harness can read the server's stream too late for it."""
    return any("did not connect: exited with status 0" in e for e in result.get("errors", []))


def _trial_once(netns, players, seconds, kickoff, at, soccer_vars, extra, wall_timeout, connect_stall):
    """The result of one harness run, or None when the connection phase stalled."""
    with tempfile.TemporaryDirectory(prefix="realserver-") as tmp:
        out = os.path.join(tmp, "result.json")
        options = ["--verbose"] + (["--wall-timeout", str(wall_timeout)] if wall_timeout else [])
        cmd = harness.command(TRIAL, netns, players, seconds, out, SERVER_ROOT, True, kickoff, at, soccer_vars,
                              options, extra)
        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                stdin=subprocess.DEVNULL)
        # The harness's progress lines: the server started, each robot that appeared, then "measuring".
        progress = {"last": time.monotonic(), "measuring": False, "lines": []}

        def read_progress():
            for line in proc.stderr:
                progress["lines"].append(line)
                progress["last"] = time.monotonic()
                if "[realserver] measuring" in line:
                    progress["measuring"] = True

        reader = threading.Thread(target=read_progress, daemon=True)
        reader.start()
        stalled = False
        while proc.poll() is None:
            time.sleep(0.2)
            if connect_stall and not progress["measuring"] and time.monotonic() - progress["last"] > connect_stall:
                stalled = True
                proc.terminate()    # the harness stops its players and server on SIGTERM
                proc.wait()
        reader.join()
        if stalled:
            return None
        if proc.returncode == 2 or not os.path.isfile(out):
            print("FAILED: trial in %s made no measurement (status %d): %s"
                  % (netns, proc.returncode, "".join(progress["lines"]).strip()[-2000:]))
            sys.exit(1)
        with open(out) as f:
            result = json.load(f)
    result["status"] = proc.returncode
    return result


class Checks:
    """Collects failed expectations; finish() prints the summary line and sets the exit status."""

    def __init__(self, name):
        self.name = name
        self.failures = []

    def expect(self, condition, text):
        if not condition:
            self.failures.append(text)
        return condition

    def finish(self, summary):
        print("%s: %s" % (self.name, summary))
        for text in self.failures:
            print("FAILED: %s" % text)
        sys.exit(1 if self.failures else 0)
