"""What the end-to-end checks share: failures, commands with a time limit, waiting for a state
and finding windows by name.

A state that is not reached within LIMIT seconds is a failure, never a retry.
"""
import subprocess
import time

LIMIT = 60.0
POLL = 0.02


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(*args, **kwargs):
    return subprocess.run(list(args), capture_output=True, text=True, timeout=LIMIT, **kwargs)


def wait_for(what, probe, process=None):
    """Polls probe() until it returns something true; fails if the process ends first."""
    deadline = time.monotonic() + LIMIT
    while True:
        value = probe()
        if value:
            return value
        if process is not None and process.poll() is not None:
            raise Failure(f"the program ended (code {process.returncode}) while waiting for {what}")
        if time.monotonic() > deadline:
            raise Failure(f"gave up waiting for {what}")
        time.sleep(POLL)


def visible_windows(name_pattern):
    result = run("xdotool", "search", "--onlyvisible", "--name", name_pattern)
    return [int(w) for w in result.stdout.split()]
