"""Evaluating a folder of recordings from Python, step by step as in a notebook.

    PYTHONPATH=build/python /usr/bin/python3 examples/python/evaluate_folder.py [FOLDER]

Without a folder it evaluates the folder of this example, examples/. It writes
results.csv and, when matplotlib is installed, conductance.png into the current folder.
"""
import io
import pathlib
import sys

import korvelin as kv

folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[1])

# The options of the dialogs and the mouse, as korvelin-batch takes them: 51 reference and
# analytical points, the conductance axis 0 to 100 nS, a Ctrl+click on sample 1150 and the
# averages from sample 1400 to 2900.
options = dict(reference_points=51, analytical_points=51, conductance_range=("0", "100 nS"),
               evaluate=1150, average=(1400, 2900))

# An ABF recording holds no measuring current: the folder's are taken at this one, in amperes.
options["current"] = -50e-12

# %% One recording: its samples as NumPy arrays, in seconds and volts. A folder may hold
# experiment data files, ABF recordings or both.
found = sorted(folder.rglob("*.cpt")) or sorted(folder.rglob("*.abf"))
if not found:
    sys.exit(f"{folder} holds no recording (*.cpt or *.abf)")
first = found[0]
rec = kv.read(first)
if rec.current is None:  # an ABF sweep: its file holds no current
    rec = rec.with_current(options["current"])
print(f"{first.name}: {len(rec)} samples every {rec.period * 1e3:g} ms, current {rec.current}")

# %% Its evaluation: the conductance of every sample, in siemens, and the averages.
r = kv.evaluate(rec, **options)
print("averages:", r.average_text)
print("conductance at 2 s:", f"{r.conductance[2000] * 1e9:.1f} nS")

# %% The conductance against time, when matplotlib is there.
try:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    print("matplotlib is not installed: no plot")
else:
    figure, axes = plt.subplots(figsize=(8, 4))
    axes.plot(rec.time, r.conductance * 1e9, color="tab:red")
    axes.set_xlabel("time (s)")
    axes.set_ylabel("conductance (nS)")
    axes.set_title(first.name)
    picture = io.BytesIO()
    figure.savefig(picture, format="png", dpi=100)
    kv.write_file("conductance.png", picture.getvalue())  # whole or not at all
    print("wrote conductance.png")

# %% The whole folder, on one worker per core, into one table.
df = kv.table(folder, **options)
print(df[["file", "status", "conductance_mean_s", "average_text"]].to_string(index=False))

# %% The same table as a file, written whole as korvelin-batch --table writes it.
kv.write_table("results.csv", folder, **options)
print(f"wrote results.csv: {len(df)} recordings")
