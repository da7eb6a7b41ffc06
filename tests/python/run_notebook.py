"""Executes a notebook with jupyter-nbconvert into a scratch folder; exits 77 (skipped), with
the reason, where nbconvert or the Python kernel is not installed."""
import importlib.util
import pathlib
import subprocess
import sys

nbconvert, notebook, out = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
if not nbconvert or nbconvert.endswith("-NOTFOUND"):
    print("skipped: jupyter-nbconvert is not installed (Debian: jupyter-nbconvert)")
    sys.exit(77)
if importlib.util.find_spec("ipykernel") is None:
    print("skipped: the Python kernel is not installed (Debian: python3-ipykernel)")
    sys.exit(77)
out.mkdir(parents=True, exist_ok=True)
run = subprocess.run([nbconvert, "--to", "notebook", "--execute", "--output-dir", str(out),
                      "--ExecutePreprocessor.timeout=120", str(notebook)], cwd=notebook.parent,
                     check=False)
sys.exit(run.returncode)
