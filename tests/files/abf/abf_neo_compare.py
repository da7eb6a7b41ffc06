"""Compares what abf_dump reads from each ABF fixture with what the reference reader (Neo)
reads from it now: channel names and units, sample counts, rates, and the first three values,
the last, the mean and the standard deviation within one step of the channel's resolution.
The same for copies of three fixtures whose channels get an instrument and a signal offset.
Where our reader gives a sweep's command current from the protocol, it must be the waveform
Neo lays out from the same protocol, sample for sample (Neo lays out ramps as steps and reads
no ABF 1 protocol, so only what we give is compared). Exits 77 (skipped) when Neo is not
installed."""
import json
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

try:
    import neo.io
    import neo.rawio
    import numpy as np
except ImportError:
    print("python3-neo is not installed: skipped")
    sys.exit(77)


def neo_reading(path):
    raw = neo.rawio.AxonRawIO(filename=str(path))
    raw.parse_header()
    sweeps = []
    for segment in range(raw.segment_count(0)):
        chunk = raw.get_analogsignal_chunk(0, segment, stream_index=0)
        values = raw.rescale_signal_raw_to_float(chunk, dtype="float64", stream_index=0)
        channels = []
        for k, info in enumerate(raw.header["signal_channels"]):
            column = values[:, k]
            channels.append({"name": info["name"], "unit": info["units"],
                             "samples": len(column), "rate_hz": float(info["sampling_rate"]),
                             "first": [float(v) for v in column[:3]], "last": float(column[-1]),
                             "mean": float(column.mean()), "sd": float(column.std(ddof=1))})
        sweeps.append(channels)
    return sweeps


def as_neo_writes(text):
    return text.replace(" ", "").replace("µ", "u")


def compare(name, ours, theirs, problems):
    if len(ours["sweeps"]) != len(theirs):
        problems.append(f"{name}: {len(ours['sweeps'])} sweeps, Neo {len(theirs)}")
        return
    for s, (our_sweep, their_sweep) in enumerate(zip(ours["sweeps"], theirs), start=1):
        for our, their in zip(our_sweep, their_sweep, strict=True):
            where = f"{name} sweep {s} {their['name']}"
            for key in ("name", "unit"):
                if as_neo_writes(our[key]) != their[key]:
                    problems.append(f"{where}: {key} {our[key]!r}, Neo {their[key]!r}")
            for key in ("samples", "rate_hz"):
                if abs(our[key] - their[key]) > 1e-6:
                    problems.append(f"{where}: {key} {our[key]}, Neo {their[key]}")
            step = our["resolution"]
            pairs = list(zip(our["first"], their["first"])) + [
                (our[k], their[k]) for k in ("last", "mean", "sd")]
            for a, b in pairs:
                if abs(a - b) > step:
                    problems.append(f"{where}: {a} against Neo's {b} (step {step})")


def runs_of(values):
    starts = [0] + [int(k) for k in np.flatnonzero(np.diff(values)) + 1]
    return [(k, float(values[k])) for k in starts]


def compare_stimuli(path, ours, problems):
    """Returns how many sweeps' waveforms were held against Neo's."""
    given = [(s, stimulus) for s, stimulus in enumerate(ours["stimuli"]) if "runs" in stimulus]
    if not given or ours["abf_version"] < 2:
        return 0
    protocol = neo.io.AxonIO(str(path)).read_protocol()
    for s, stimulus in given:
        signal = protocol[s].analogsignals[stimulus["output"]]
        theirs = runs_of(np.asarray(signal.rescale("A").magnitude, dtype=np.float64).ravel())
        mine = [(k, v) for k, v in stimulus["runs"]]
        same = len(mine) == len(theirs) and all(
            a[0] == b[0] and abs(a[1] - b[1]) <= 1e-9 * max(abs(b[1]), 1e-15)
            for a, b in zip(mine, theirs))
        if not same or stimulus["samples"] != len(signal):
            problems.append(f"{path.name} sweep {s + 1}: stimulus {mine[:6]}, Neo {theirs[:6]}")
    return len(given)


def with_offsets(source, target, instrument=0.75, signal=0.25):
    """A copy of `source` whose every channel has these offsets in its header."""
    data = bytearray(source.read_bytes())
    if data[:4] == b"ABF2":  # in each channel record
        block, size, count = struct.unpack_from("<IIq", data, 76 + 16)
        records = [block * 512 + k * size for k in range(count)]
        places = [(at + 44, instrument) for at in records] + [(at + 52, signal) for at in records]
    else:  # ABF 1: for each of the 16 inputs
        places = [(986 + 4 * k, instrument) for k in range(16)] + [
            (1114 + 4 * k, signal) for k in range(16)]
    for place, value in places:
        struct.pack_into("<f", data, place, value)
    target.write_bytes(bytes(data))
    return target


def main():
    dump, fixtures = sys.argv[1], Path(sys.argv[2])
    problems = []
    compared = 0
    stimuli = 0
    with tempfile.TemporaryDirectory() as scratch:
        copies = [with_offsets(fixtures / name, Path(scratch) / f"offset-{name}") for name in
                  ("17o05027_ic_ramp.abf", "2020_03_02_0000.abf", "File_axon_3.abf")]
        for path in sorted(fixtures.glob("*.abf")) + copies:
            try:
                theirs = neo_reading(path)
            except Exception as refusal:  # Neo refuses the file with the impossible date
                print(f"{path.name}: Neo cannot read it ({refusal})")
                continue
            ours = json.loads(subprocess.run([dump, str(path)], check=True, capture_output=True,
                                             text=True).stdout)[path.name]
            compare(path.name, ours, theirs, problems)
            if not path.name.startswith("offset-"):
                stimuli += compare_stimuli(path, ours, problems)
            compared += 1
    print(f"{compared} files compared with Neo, and {stimuli} sweeps' stimuli")
    if stimuli == 0:
        problems.append("no sweep's stimulus was compared")
    for problem in problems:
        print(problem)
    sys.exit(1 if problems or compared == 0 else 0)

main()
