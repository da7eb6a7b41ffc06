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
    script = ("import sys, korvelin as kv\n"
              "print('started', flush=True)\n"
              f"kv.table({str(archive)!r}, jobs=1, evaluate=5000)\n")
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, env=os.environ)
    assert child.stdout.readline() == b"started\n"
    time.sleep(0.5)
    interrupted = time.monotonic()
    child.send_signal(signal.SIGINT)
    _, err = child.communicate(timeout=60)
    assert b"KeyboardInterrupt" in err
    assert time.monotonic() - interrupted < 2
