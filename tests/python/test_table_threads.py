"""kv.table leaves the interpreter free while its workers run, and stops on an interrupt."""
import os
import signal
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import korvelin as kv


@pytest.fixture(scope="module")
def archive(tmp_path_factory):
    """Hard links to one recording of 16379 samples, a few milliseconds each to evaluate."""
    folder = tmp_path_factory.mktemp("archive")
    t = np.arange(16379) * 0.01
    kv.Recording(t, -0.08 + 0.06 * (1 - np.exp(-t / 40))).write(folder / "big.cpt")
    for i in range(1, 1000):
        os.link(folder / "big.cpt", folder / f"copy-{i:04d}.cpt")
    return folder


def test_other_threads_run_while_the_table_is_made(archive):
    recordings = sorted(archive.glob("*.cpt"))[:100]
    ticks = 0
    worker = threading.Thread(target=lambda: kv.table(recordings, jobs=1, evaluate=5000))
    worker.start()
    while worker.is_alive():
        ticks += 1
        time.sleep(0.001)
    assert ticks > 20


def test_an_interrupt_stops_the_table(archive):
    """The table asked for is made to take ten times the margin given to the interrupt: seen
    only once the table is done, the interrupt would come far too late."""
    margin = 2
    script = ("import math, sys, time, korvelin as kv\n"
              "start = time.monotonic()\n"
              "kv.table(sys.argv[1], jobs=1, evaluate=5000)\n"
              "one_pass = time.monotonic() - start\n"
              f"passes = math.ceil(10 * {margin} / one_pass)\n"
              "print(passes * one_pass, flush=True)\n"
              "kv.table([sys.argv[1]] * passes, jobs=1, evaluate=5000)\n")
    child = subprocess.Popen([sys.executable, "-c", script, str(archive)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=os.environ)
    try:
        whole_table = float(child.stdout.readline())
        time.sleep(0.5)
        interrupted = time.monotonic()
        child.send_signal(signal.SIGINT)
        _, err = child.communicate(timeout=whole_table + 60)
    finally:
        child.kill()
    assert b"KeyboardInterrupt" in err
    assert time.monotonic() - interrupted < margin
