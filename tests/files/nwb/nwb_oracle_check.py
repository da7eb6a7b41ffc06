#!/usr/bin/python3
"""Holds our NWB files against the reference NWB libraries, and our reader against theirs.

Every kind of file nwb_fixture_tool writes must pass check_nwb.py (no validation error, a full
read, no CRITICAL or ERROR finding) and read back with pynwb to exactly the values written, a stimulus too, with the recordings table
pairing it with its response.
Files that pynwb writes (compressed, chunked, timestamped, scaled) must read with our reader
to exactly pynwb's values, and a file without a current-clamp series must be refused naming
what it holds. The NWB file korvelin-make-cpt makes of an ABF file must pass check_nwb.py too
and read back with pynwb as the written ABF sweeps do, on an electrode named after the ABF
channel. So must the files the programs themselves write: korvelin-batch's --nwb of an
experiment data file, of an NWB file and of an ABF sweep, with their evaluation, the Python
module's Recording.write, and korvelin-make-cpt's ABF file with its stimulus. Exits 77
(skipped) when the libraries or their Debian packages are missing.

usage: nwb_oracle_check.py TOOL ORACLE_DIR FIXTURES WORK_DIR MAKE_CPT [BATCH [PYTHON_DIR]]
"""
import json, os, subprocess, sys

tool, oracle, fixtures, work, make_cpt = sys.argv[1:6]
batch = sys.argv[6] if len(sys.argv) > 6 else None
python_dir = sys.argv[7] if len(sys.argv) > 7 else None
checker = os.path.join(oracle, "check_nwb.py")
if not os.path.isfile(checker):
    print(f"skipped: the reference NWB libraries are not at {oracle}")
    sys.exit(77)
sys.path[:0] = [os.path.join(oracle, "meta"), os.path.join(oracle, "lib")]
try:
    import warnings
    warnings.filterwarnings("ignore")
    import numpy as np
    from datetime import datetime, timezone
    from pynwb import NWBFile, NWBHDF5IO, TimeSeries
    from pynwb.icephys import CurrentClampSeries, VoltageClampSeries
    from hdmf.backends.hdf5.h5_utils import H5DataIO
except ImportError as e:
    print(f"skipped: the reference NWB libraries cannot be loaded ({e}); "
          f"install {os.path.join(oracle, 'debian-packages.txt')}")
    sys.exit(77)

failures = []


def fail(text):
    failures.append(text)
    print("FAIL:", text)


def checked(path):
    run = subprocess.run(["/usr/bin/python3", checker, "--quiet", path], capture_output=True, text=True)
    result = json.loads(run.stdout)
    if not result["ok"]:
        fail(f"{path}: check_nwb.py: {json.dumps(result)[:2000]}")
    return result


def pynwb_values(path):
    out = {}
    with NWBHDF5IO(path, "r", load_namespaces=True) as io:
        nwb = io.read()
        for name, s in nwb.acquisition.items():
            data = np.asarray(s.data[:], dtype=np.float64) * s.conversion + s.offset
            times = s.timestamps[:] if s.timestamps is not None else \
                np.arange(len(data)) / s.rate + s.starting_time
            out[name] = {"values": data.tolist(), "times": np.asarray(times, dtype=np.float64).tolist(),
                         "bias_current": s.bias_current, "sweep_number": int(s.sweep_number),
                         "electrode": s.electrode.name}
        for name, s in nwb.stimulus.items():
            out[name]["stimulus"] = np.asarray(s.data[:], dtype=np.float64).tolist()
            out[name]["stimulus_same_times"] = (s.rate, s.starting_time, None if s.timestamps is None
                                                else list(s.timestamps[:])) == \
                (nwb.acquisition[name].rate, nwb.acquisition[name].starting_time,
                 None if nwb.acquisition[name].timestamps is None else list(nwb.acquisition[name].timestamps[:]))
            out[name]["stimulus_of"] = (s.sweep_number, s.electrode.name, s.unit, s.gain)
        rows = len(nwb.intracellular_recordings) if nwb.intracellular_recordings is not None else 0
        if rows:
            table = nwb.intracellular_recordings.to_dataframe()
            for row in range(rows):
                stimulus = table[("stimuli", "stimulus")].iloc[row]
                response = table[("responses", "response")].iloc[row]
                name = response.timeseries.name
                if stimulus is not None and stimulus.idx_start is not None and stimulus.idx_start >= 0:
                    out[name]["stimulus_row"] = (stimulus.timeseries.name, stimulus.idx_start,
                                                 stimulus.count, stimulus.timeseries.neurodata_type)
        evaluation = None
        if "evaluation" in nwb.processing:
            module = nwb.processing["evaluation"]
            table = module["results"].to_dataframe()
            evaluation = {"conductance": np.asarray(module["conductance"].data[:]).tolist(),
                          "row": {c: table[c].iloc[0] for c in table.columns if c != "settings_record"},
                          "settings_record": [int(b) for b in table["settings_record"].iloc[0]]}
    return out, rows, evaluation


def written_files():
    folder = os.path.join(work, "written")
    os.makedirs(folder, exist_ok=True)
    subprocess.run([tool, "write", folder, fixtures], check=True)
    with open(os.path.join(folder, "expected.json")) as f:
        return folder, json.load(f)


def check_written():
    folder, expected = written_files()
    for name, want in expected.items():
        path = os.path.join(folder, name)
        checked(path)
        got, rows, evaluation = pynwb_values(path)
        if rows != len(want["series"]):
            fail(f"{name}: {rows} intracellular recordings for {len(want['series'])} sweeps")
        for series in want["series"]:
            read = got.get(series["name"])
            if read is None:
                fail(f"{name}: pynwb finds no {series['name']}")
                continue
            for key in ("values", "times", "bias_current", "sweep_number"):
                if read[key] != series[key]:
                    fail(f"{name}/{series['name']}: pynwb reads other {key}")
            if read["electrode"] != want["electrode"]:
                fail(f"{name}: electrode {read['electrode']}")
            if read.get("stimulus") != series.get("stimulus"):
                fail(f"{name}/{series['name']}: pynwb reads another stimulus")
            if "stimulus" in series:
                count = len(series["stimulus"])
                if read.get("stimulus_row") != (series["name"], 0, count, "CurrentClampStimulusSeries"):
                    fail(f"{name}/{series['name']}: recordings row {read.get('stimulus_row')}")
                if not read["stimulus_same_times"] or read["stimulus_of"] != \
                        (series["sweep_number"], want["electrode"], "amperes", 1.0):
                    fail(f"{name}/{series['name']}: stimulus {read['stimulus_of']}")
            elif "stimulus_row" in read:
                fail(f"{name}/{series['name']}: a stimulus row without a stimulus")
        if "conductance" in want and evaluation != {k: want[k] for k in ("conductance", "row", "settings_record")}:
            fail(f"{name}: the evaluation reads back otherwise: {str(evaluation)[:300]}")


def check_made_of_abf():
    written = written_files()[1]
    # The sweeps of abf_long.nwb are longer than an experiment data file holds.
    for name, options, fixture in (("abf_sweeps.nwb", ["--every", "2"], "171116sh_0016.abf"),
                                   ("abf_long.nwb", [], "17o05027_ic_ramp.abf")):
        want = written[name]
        path = os.path.join(work, "made_of_" + name)
        subprocess.run([make_cpt, "--sweep", "all", *options, "--current", "-50 pA", "-o", path,
                        os.path.join(fixtures, "abf", fixture)], check=True, capture_output=True)
        checked(path)
        got = pynwb_values(path)[0]
        for series in want["series"]:
            read = got.get(series["name"])
            if read is None or any(read[key] != series[key] for key in ("values", "times", "bias_current", "sweep_number")):
                fail(f"made_of_{name}/{series['name']}: pynwb reads it otherwise than the written sweep")
        electrodes = {read["electrode"] for read in got.values()}
        if electrodes != {want["electrode"]}:
            fail(f"made_of_{name}: electrodes {sorted(electrodes)}, not the channel {want['electrode']}")


def pynwb_file(path, series):
    nwb = NWBFile(session_description="written by the reference library", identifier=os.path.basename(path),
                  session_start_time=datetime(2023, 5, 6, 7, 8, 9, tzinfo=timezone.utc))
    device = nwb.create_device(name="amp")
    electrode = nwb.create_icephys_electrode(name="elec0", description="pipette", device=device)
    for make in series:
        nwb.add_acquisition(make(electrode))
    with NWBHDF5IO(path, "w") as io:
        io.write(nwb)


def check_read():
    folder = os.path.join(work, "by_pynwb")
    os.makedirs(folder, exist_ok=True)
    rng = np.random.default_rng(7)
    wave = rng.normal(-0.06, 0.005, 3000)
    counts = rng.integers(-2000, 2000, 1200).astype(np.int16)
    kinds = {
        "compressed": [lambda e: CurrentClampSeries(
            name="cc", data=H5DataIO(wave, compression="gzip", compression_opts=4, chunks=(500,)),
            electrode=e, gain=1.0, rate=20000.0, starting_time=0.25, sweep_number=np.uint32(3),
            bias_current=-5e-11)],
        "timestamped": [lambda e: CurrentClampSeries(
            name="stamped", data=wave[:400], electrode=e, gain=1.0,
            timestamps=np.cumsum(rng.uniform(1e-4, 2e-4, 400)), sweep_number=np.uint32(1),
            bias_current=2e-10)],
        "scaled_sweeps": [lambda e, k=k: CurrentClampSeries(
            name=f"s{k}", data=H5DataIO(counts + k, compression="gzip", chunks=True), electrode=e,
            gain=1.0, rate=10000.0, conversion=3.0517578125e-05, offset=-0.01,
            sweep_number=np.uint32(9 - k), bias_current=1e-11 * k) for k in range(3)],
    }
    for kind, series in kinds.items():
        path = os.path.join(folder, kind + ".nwb")
        pynwb_file(path, series)
        want, _, _ = pynwb_values(path)
        run = subprocess.run([tool, "dump", path], capture_output=True, text=True, check=True)
        got = json.loads(run.stdout)
        if "error" in got:
            fail(f"{kind}: our reader refuses it: {got['error']}")
            continue
        order = sorted(want, key=lambda n: (want[n]["sweep_number"], n))
        if [s["name"] for s in got["series"]] != order:
            fail(f"{kind}: series in the order {[s['name'] for s in got['series']]}, not {order}")
        for s in got["series"]:
            w = want[s["name"]]
            for key in ("values", "times", "bias_current", "sweep_number", "electrode"):
                if s[key] != w[key]:
                    fail(f"{kind}/{s['name']}: our reader reads other {key}")
    path = os.path.join(folder, "voltage_clamp.nwb")
    pynwb_file(path, [lambda e: VoltageClampSeries(name="vc", data=wave[:10], electrode=e, gain=1.0, rate=1e3),
                      lambda e: TimeSeries(name="temperature", data=wave[:10], unit="degC", rate=1.0)])
    got = json.loads(subprocess.run([tool, "dump", path], capture_output=True, text=True).stdout)
    want = "holds no current-clamp series: /acquisition holds temperature (TimeSeries), vc (VoltageClampSeries)"
    if want not in got.get("error", ""):
        fail(f"voltage_clamp: {got}")


def run_checked(what, arguments, env=None):
    run = subprocess.run(arguments, capture_output=True, text=True, env=env)
    if run.returncode != 0:
        fail(f"{what}: exit {run.returncode}: {run.stderr[:500]}")
        return False
    return True


def evaluation_status(path):
    evaluation = pynwb_values(path)[2]
    return None if evaluation is None else evaluation["row"].get("status")


def check_programs():
    folder = os.path.join(work, "programs")
    os.makedirs(folder, exist_ok=True)
    cpt = os.path.join(fixtures, "..", "..", "examples", "relaxation.cpt")
    abf = os.path.join(fixtures, "abf", "171116sh_0016.abf")
    out = lambda name: os.path.join(folder, name)
    if batch:
        runs = {
            "batch_of_cpt.nwb": ["--evaluate", "1150", cpt],
            "batch_of_abf.nwb": ["--sweep", "1", "--current", "-50 pA", "--evaluate", "1150", abf],
        }
        for name, arguments in runs.items():
            if run_checked(name, [batch, "--nwb", out(name)] + arguments):
                checked(out(name))
                if evaluation_status(out(name)) != "ok":
                    fail(f"{name}: the evaluation's row is not ok")
        if os.path.exists(out("batch_of_cpt.nwb")) and run_checked(
                "batch_of_nwb.nwb", [batch, "--evaluate", "1150", "--nwb", out("batch_of_nwb.nwb"),
                                     out("batch_of_cpt.nwb")]):
            checked(out("batch_of_nwb.nwb"))
            first, second = pynwb_values(out("batch_of_cpt.nwb")), pynwb_values(out("batch_of_nwb.nwb"))
            if first[0] != second[0] or first[2]["conductance"] != second[2]["conductance"]:
                fail("batch_of_nwb.nwb: the series or conductance differ from the file it was made of")
    if python_dir:
        env = dict(os.environ, PYTHONPATH=python_dir)
        script = ("import korvelin as kv, sys\n"
                  "kv.read(sys.argv[1]).write(sys.argv[2])\n"
                  "kv.read_abf(sys.argv[3], sweep=2).with_current('-50 pA').write(sys.argv[4])\n")
        if run_checked("python", ["/usr/bin/python3", "-c", script, cpt, out("python_of_cpt.nwb"),
                                  abf, out("python_of_abf.nwb")], env):
            checked(out("python_of_cpt.nwb"))
            checked(out("python_of_abf.nwb"))
    name = "make_cpt_with_stimulus.nwb"
    if run_checked(name, [make_cpt, "--sweep", "all", "--every", "2", "--current", "0 pA", "-o",
                          out(name), os.path.join(fixtures, "abf", "2020_03_02_0000.abf")]):
        checked(out(name))
        got = pynwb_values(out(name))[0]
        if not any("stimulus" in series for series in got.values()):
            fail(f"{name}: no stimulus series")


check_written()
check_read()
check_made_of_abf()
check_programs()
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
