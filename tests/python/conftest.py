"""What the module's tests share: korvelin-batch, the vectors and a scratch folder."""
import json
import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(os.environ.get("KORVELIN_SOURCE", pathlib.Path(__file__).parents[2]))
VECTORS = SOURCE / "tests" / "fixtures" / "vectors"
EXAMPLE = SOURCE / "examples" / "relaxation.cpt"


def batch(*args, cwd=None):
    """Runs korvelin-batch and returns its completed process."""
    return subprocess.run([os.environ["KORVELIN_BATCH"], *map(str, args)], cwd=cwd,
                          capture_output=True, check=False)


def vectors():
    lines = (VECTORS / "manifest.jsonl").read_text().splitlines()
    return [json.loads(line) for line in lines if line.strip()]


PAIRS = {"--time-range", "--potential-range", "--conductance-range", "--average", "--fourier"}


def keywords(args):
    """korvelin-batch's arguments as the module's keyword arguments, without the outputs and
    the recording."""
    options, recording, i = {}, None, 0
    while i < len(args):
        arg = args[i]
        if not arg.startswith("--"):
            recording, i = arg, i + 1
            continue
        count = 2 if arg in PAIRS else 1
        values = args[i + 1:i + 1 + count]
        i += 1 + count
        if arg != "--export":
            options[arg[2:].replace("-", "_")] = tuple(values) if count == 2 else values[0]
    return options, recording


@pytest.fixture
def scratch(tmp_path):
    return tmp_path
