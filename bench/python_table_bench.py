"""kv.table beside korvelin-batch --table over a folder of 1000 of the largest recordings
(16379 samples each), with the same options and the same number of workers.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_table_bench.py \\
        build/tools/korvelin-batch [JOBS]

The recordings are hard links to one file, as in batch_bench. Each side runs three times;
the best time counts."""
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import numpy as np

import korvelin as kv

OPTIONS = {"evaluate": 5000, "average": (6000, 9000)}
ARGS = ["--evaluate", "5000", "--average", "6000", "9000"]


def largest_recording():
    """A potential relaxing from -80 mV towards -20 mV with a 40 s time constant, sampled
    every 10 ms, with +-0.2 mV of noise."""
    t = np.arange(16379) * 0.01
    noise = (np.random.default_rng(12345).random(t.size) - 0.5) * 0.0004
    return kv.Recording(t, -0.08 + 0.06 * (1 - np.exp(-t / 40)) + noise, period=0.01)


def best_of_three(run):
    times = []
    for _ in range(3):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    batch, jobs = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count()
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        largest_recording().write(work / "largest.cpt")
        archive = work / "archive"
        archive.mkdir()
        for i in range(1000):
            os.link(work / "largest.cpt", archive / f"recording-{i:04d}.cpt")
        command = [batch, "-j", str(jobs), "--quiet", *ARGS, "--table", str(work / "t.csv"),
                   str(archive)]
        batch_time = best_of_three(lambda: subprocess.run(command, check=True))
        module_time = best_of_three(lambda: kv.table(archive, jobs=jobs, **OPTIONS))
        table = kv.table_text(archive, jobs=jobs, **OPTIONS)
        same = table == (work / "t.csv").read_bytes().decode()
    print(f"1000 recordings of 16379 samples, {jobs} workers")
    print(f"korvelin-batch --table: {batch_time:.2f} s")
    print(f"kv.table:               {module_time:.2f} s ({module_time / batch_time:.2f} times)")
    print(f"same table: {same}")


if __name__ == "__main__":
    main()
