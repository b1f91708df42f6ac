"""Running the trial harness (../shared/realserver/trial.py), as the tuning driver and the real-server
tests both do: its command line, and the rerun of a trial whose connection phase stalled.

In sync mode the server makes a connecting player's agent at once and waits for its (syn) from its fifth
cycle on; when the player's scene message comes later than that (a busy machine), the robot is never
built and the server waits for ever while the player waits for its first perception. Such a trial is
run again. Trials that run side by side each take a network namespace of their own (map_in_namespaces).
"""
import concurrent.futures
import sys
import threading

ATTEMPTS = 3


def command(trial, netns, players, seconds, out, server_root, sync=True, kickoff=None, at=(), soccer_vars=(),
            options=(), extra=()):
    """The harness's command line, its JSON result going to out. at: (second, s-expression) trainer
    commands; soccer_vars: "NAME=VALUE" rules; options: the caller's own harness options; extra: further
    options of the trial, last so that they win."""
    cmd = [sys.executable, trial, "--seconds", str(seconds), "--netns", netns, "--json", out, "--quiet",
           "--server-root", server_root] + list(options)
    if sync:
        cmd.append("--sync")
    cmd += ["--players"] + list(players)
    if kickoff:
        cmd += ["--kickoff", kickoff]
    for t, sexp in at:
        cmd += ["--at", str(t), sexp]
    for var in soccer_vars:
        cmd += ["--soccer-var", var]
    return cmd + list(extra)


def rerun_stalled(once, stalled, on_stall=None):
    """Runs once() again while stalled(its result), ATTEMPTS runs at most; on_stall() after each stalled
    run. Returns the last result and the number of reruns."""
    for attempt in range(ATTEMPTS):
        result = once()
        if not stalled(result):
            return result, attempt
        if on_stall:
            on_stall()
    return result, ATTEMPTS - 1


def map_in_namespaces(prefix, jobs, fn, items):
    """fn(item, netns) for every item on `jobs` threads, each call in a namespace of its own (prefix-1 to
    prefix-jobs, reused as calls end); the results in the order of items."""
    free = ["%s-%d" % (prefix, i + 1) for i in range(jobs)]
    lock = threading.Lock()

    def job(item):
        with lock:
            ns = free.pop()
        try:
            return fn(item, ns)
        finally:
            with lock:
                free.append(ns)

    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        return list(pool.map(job, items))
