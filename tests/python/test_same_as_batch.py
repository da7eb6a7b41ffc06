"""The module's row, export, printed values and spectrum against korvelin-batch's, on the
vectors and the example recording."""
import csv
import io

import numpy as np
import pandas as pd
import pytest

import korvelin as kv
from conftest import EXAMPLE, VECTORS, batch, keywords, vectors

EXAMPLE_ARGS = ["--reference-points", "51", "--analytical-points", "51", "--conductance-range",
                "0", "100 nS", "--evaluate", "1150", "--average", "1400", "2900",
                "--fourier", "1400", "1600", str(EXAMPLE)]
CASES = [(v["name"], [str(VECTORS / a) if a.endswith(".cpt") else a for a in v["args"]])
         for v in vectors()] + [("example", EXAMPLE_ARGS)]


def table_cells(text):
    return list(csv.reader(io.StringIO(text, newline="")))


@pytest.mark.parametrize("name,args", CASES, ids=[c[0] for c in CASES])
def test_evaluation_is_korvelin_batch_s(name, args, scratch):
    options, recording = keywords(args)
    outputs = ["--export", scratch / "batch.txt", "--table", scratch / "batch.csv"]
    if "fourier" in options:
        outputs += ["--spectrum", scratch / "batch-spectrum.csv"]
    run = batch(*strip_export(args), *outputs)
    assert run.returncode == 0, run.stderr

    r = kv.evaluate(recording, **options)
    assert r.export_text().encode("cp1252") == (scratch / "batch.txt").read_bytes()
    header, row = table_cells((scratch / "batch.csv").read_bytes().decode())
    assert list(r.cells) == header
    assert list(r.cells.values()) == row
    printed = ([r.average_text] if r.average_text is not None else []) + r.fourier
    assert "\n".join(printed) + ("\n" if printed else "") == run.stdout.decode("utf-8")
    if "fourier" in options:
        assert r.spectrum_text() == (scratch / "batch-spectrum.csv").read_bytes().decode()
        assert list(r.spectrum.columns)[:2] == ["k", "frequency_hz"]
    if name != "example":
        assert r.export_text().encode("cp1252") == (VECTORS / f"{name}.txt").read_bytes()
    r.write_export(scratch / "module.txt")
    assert (scratch / "module.txt").read_bytes() == (scratch / "batch.txt").read_bytes()


def strip_export(args):
    kept, skip = [], 0
    for arg in args:
        if skip:
            skip -= 1
        elif arg == "--export":
            skip = 1
        else:
            kept.append(arg)
    return kept


def test_conductance_is_what_the_export_shows():
    r = kv.evaluate(EXAMPLE, reference_points=51, analytical_points=51,
                    conductance_range=("0", "100 nS"), evaluate=1150, average=(1400, 2900))
    assert r.average_text == "-26.15±1.92 mV,  42.2±4.1 nS"
    lines = r.export_text().split("\r\n")[3:-1]
    shown = np.array([float(line.split("\t")[2]) for line in lines]) * 1e-9
    assert r.conductance.dtype == np.float64 and len(r.conductance) == 3000
    assert np.allclose(r.conductance, shown, atol=0.051e-9)


def test_the_program_s_own_texts_reach_the_data_frame_as_they_are():
    options = dict(average=(1400, 2900))
    r = kv.evaluate(EXAMPLE, **options)
    df = kv.table([EXAMPLE], **options)
    assert r.average_text.startswith("-")
    assert r.row["average_text"] == df["average_text"][0] == r.average_text
    note = "--average without --evaluate: no conductance is computed"
    assert r.row["message"].startswith(note) and df["message"][0].startswith(note)
    assert (df["status"] == "ok").all()


def test_outputs_are_written_as_korvelin_batch_writes_them(scratch):
    kv.evaluate(EXAMPLE, evaluate=1150, export=scratch / "m.txt", write_settings=scratch / "m.ini")
    run = batch("--evaluate", "1150", "--export", scratch / "b.txt",
                "--write-settings", scratch / "b.ini", EXAMPLE)
    assert run.returncode == 0
    for kind in ("txt", "ini"):
        assert (scratch / f"m.{kind}").read_bytes() == (scratch / f"b.{kind}").read_bytes()



def test_an_export_into_a_missing_folder_fails_as_korvelin_batch_s_does(scratch):
    target = scratch / "missing" / "m.txt"
    run = batch("--export", target, EXAMPLE)
    assert run.returncode == 1
    for write in (lambda: kv.evaluate(EXAMPLE).write_export(target),
                  lambda: kv.evaluate(EXAMPLE, export=target)):
        with pytest.raises(kv.FileError) as failed:
            write()
        assert f"korvelin-batch: {failed.value}\n".encode() == run.stderr


TABLE_OPTIONS = ["--reference-points", "7", "--analytical-points", "7", "--evaluate", "60",
                 "--average", "100", "150", "--fourier", "100", "164"]


@pytest.mark.parametrize("jobs", [1, 4])
def test_table_is_korvelin_batch_s_table(jobs):
    options, _ = keywords(TABLE_OPTIONS)
    paths = [VECTORS, EXAMPLE]
    run = batch(*TABLE_OPTIONS, "-j", "3", "--table", "-", *paths)
    assert run.returncode == 1  # some vectors are too short for these picks
    text = kv.table_text(paths, jobs=jobs, **options)
    assert text == run.stdout.decode("utf-8")

    df = kv.table(paths, jobs=jobs, **options)
    expected = table_cells(text)
    assert list(df.columns) == list(kv.COLUMNS) == expected[0]
    assert len(df) == len(expected) - 1
    assert df["file"].tolist() == [row[0] for row in expected[1:]]
    assert df["samples"].dtype == "Int64"
    read_back = pd.read_csv(io.StringIO(text), float_precision="round_trip")
    for column in ("potential_mean_v", "conductance_mean_s", "sampling_period_s"):
        assert np.array_equal(df[column].to_numpy(), read_back[column].to_numpy(), equal_nan=True)


# The dtypes come from the column schema, not from what the cells happen to hold: a column of
# whole numbers is "Int64" full or empty, a column of texts stays texts when every cell is empty.
def test_data_frame_dtypes_do_not_change_with_the_data():
    full = kv.table([EXAMPLE])
    assert (full["message"] == "").all() and (full["channel"] == "").all()
    expected = {"message": object, "channel": object, "status": object, "samples": "Int64",
                "sweep": "Int64", "fourier_n": "Int64", "evaluate_index": "Int64",
                "resistance_ohm": np.float64, "sampling_period_s": np.float64}
    for table in (full, kv.table([EXAMPLE], evaluate=1150, fourier=(100, 164))):
        for column, dtype in expected.items():
            assert table[column].dtype == dtype, column
    assert full["sweep"].isna().all() and full["samples"][0] == 3000


def test_write_table_writes_korvelin_batch_s_file(scratch):
    options, _ = keywords(TABLE_OPTIONS)
    batch(*TABLE_OPTIONS, "--no-header", "--table", scratch / "b.tsv", VECTORS)
    kv.write_table(scratch / "m.tsv", VECTORS, header=False, **options)
    assert (scratch / "m.tsv").read_bytes() == (scratch / "b.tsv").read_bytes()
    # Only the names --table takes: a spreadsheet opening r.xlsx would find no workbook.
    for name in ("plateau.cpt", "r.xlsx", "r.csv.txt"):
        with pytest.raises(kv.RefusedError, match="must be a .csv or .tsv file"):
            kv.write_table(scratch / name, VECTORS, **options)
        assert not (scratch / name).exists()


ABF = VECTORS.parent / "abf"


def test_an_abf_sweep_is_read_and_evaluated_as_korvelin_batch_does(scratch):
    ramp = ABF / "17o05027_ic_ramp.abf"
    run = batch("--sweep", "2", "--every", "2", "--current", "-50 pA", "--evaluate", "100",
                "--average", "200", "300", "--export", scratch / "b.txt", "--table",
                scratch / "b.csv", ramp)
    assert run.returncode == 0, run.stderr
    rec = kv.read_abf(ramp, sweep=2, every=2)
    assert rec.sweep == 2 and rec.channel
    r = kv.evaluate(rec, current="-50 pA", evaluate=100, average=(200, 300))
    assert r.export_text().encode("cp1252") == (scratch / "b.txt").read_bytes()
    assert list(r.cells.values()) == table_cells((scratch / "b.csv").read_bytes().decode())[1]

    every_sweep = ["--sweep", "all", "--every", "2", "--current", "-50 pA", "--evaluate", "100"]
    run = batch(*every_sweep, "--table", "-", ABF)
    assert (kv.table_text(ABF, sweep="all", every=2, current="-50 pA", evaluate=100)
            == run.stdout.decode())
    with pytest.raises(kv.RefusedError, match="neither a sweep number"):
        kv.table(ABF, sweep=0)
    with pytest.raises(TypeError, match="read_abf"):
        kv.evaluate(rec, sweep=2)
    assert len(kv.read_abf(ABF / "File_axon_5.abf")) > 16379  # read whole, at any length
    with pytest.raises(kv.FileError, match="so there is no sweep 999 for sweep=$"):
        kv.read_abf(ABF / "File_axon_5.abf", sweep=999)


def test_an_abf_sweep_takes_the_current_given_and_is_refused_without_one(scratch):
    cell = ABF / "171116sh_0016.abf"
    rec = kv.read_abf(cell, every=2)
    evaluation = {"evaluate": 1150, "average": (1400, 2900)}
    r = kv.evaluate(rec, current="-50 pA", **evaluation)
    assert r.average_text == "-60.68\u00b10.31 mV,  0.76\u00b11.61 nS"
    in_amperes = kv.evaluate(rec, current=-50e-12, **evaluation)
    assert in_amperes.average_text == r.average_text
    assert in_amperes.row["options"] == "--sweep 1 --every 2 --current '-5e-11 A' " \
        "--evaluate 1150 --average 1400 2900"
    missing = ("the protocol gives no measuring current for this sweep: the evaluated sample "
               "lies in epoch 1, which is not a step; give --current")
    with pytest.raises(kv.RefusedError) as refused:
        kv.evaluate(rec, **evaluation)
    assert str(refused.value) == missing.replace("--current", "current")
    rows = kv.table(cell, every=2, **evaluation)
    assert list(rows["status"]) == ["failed"] and list(rows["message"]) == [missing]


def test_a_whole_number_is_taken_in_any_numeric_type():
    runs = [kv.evaluate(EXAMPLE, evaluate=k)
            for k in (1150, 1150.0, np.int64(1150), np.int32(1150), np.float64(1150.0))]
    for r in runs[1:]:
        assert np.array_equal(r.conductance, runs[0].conductance)
        assert r.row == runs[0].row


def test_a_point_given_as_a_time_takes_its_sample_and_is_recomputed_from_its_text(scratch):
    by_number = kv.evaluate(EXAMPLE, evaluate=1150, average=(1400, 2900))
    times = dict(evaluate="1.15 s", average=("1400 ms", "2.9 s"))
    by_time = kv.evaluate(EXAMPLE, **times)
    assert np.array_equal(by_time.conductance, by_number.conductance)
    assert by_time.average_text == by_number.average_text
    row = by_time.row
    assert (row["evaluate_index"], row["average_from_index"], row["average_to_index"]) == (
        1150, 1400, 2900)
    assert "--evaluate '1.15 s' --average '1400 ms' '2.9 s'" in row["options"]
    kv.write_table(scratch / "t.csv", EXAMPLE, **times)
    assert kv.recompute(scratch / "t.csv").identical
    # A number that is not whole is no sample number, and a time needs its unit.
    with pytest.raises(kv.RefusedError, match='invalid sample index "1150.5"'):
        kv.evaluate(EXAMPLE, evaluate=1150.5)


def test_abf_options_on_a_cpt_recording_are_refused():
    for source in (EXAMPLE, kv.read(EXAMPLE)):
        for option in ({"every": 2}, {"sweep": 2}, {"channel": "IN 0"}):
            with pytest.raises(TypeError):
                kv.evaluate(source, **option)


# A plain number is in SI base units and gives what its text gives; a range given as numbers
# is written in the unit its larger end reads best in.
SI_NUMBERS = [
    ({"resistance": 1e9}, {"resistance": "1 G"}, "--resistance '1000000000 ohm'"),
    ({"resistance": 2.5e10}, {"resistance": "25 Gohm"}, "--resistance '25000000000 ohm'"),
    ({"time_range": (0, 3)}, {"time_range": ("0", "3 s")}, "--time-range 0 '3 s'"),
    ({"time_range": (0.5, 2.5)}, {"time_range": ("0.5", "2.5 s")}, "--time-range 0.5 '2.5 s'"),
    ({"potential_range": (-0.06, -0.01)}, {"potential_range": ("-60", "-10 mV")},
     "--potential-range -60 '-10 mV'"),
    ({"conductance_range": (0, 1e-7)}, {"conductance_range": ("0", "100 nS")},
     "--conductance-range 0 '100 nS'"),
    ({"conductance_range": (-2e-12, "5 nS")}, {"conductance_range": ("-2 pS", "5 nS")},
     "--conductance-range '-2 pS' '5 nS'"),
    ({"current": -1e-9}, {"current": "-1 nA"}, "--current '-1e-09 A'"),
]


@pytest.mark.parametrize("numbers,texts,written", SI_NUMBERS, ids=[w for *_, w in SI_NUMBERS])
def test_a_plain_number_is_taken_in_si_units_as_its_text(numbers, texts, written):
    picks = {"evaluate": 1150, "average": (1400, 2900)}
    by_number = kv.evaluate(EXAMPLE, **numbers, **picks)
    by_text = kv.evaluate(EXAMPLE, **texts, **picks)
    assert by_number.export_text() == by_text.export_text()
    assert by_number.average_text == by_text.average_text
    assert by_number.row["options"].startswith(written)


def test_row_values_are_typed_as_the_data_frame_s_columns_and_cells_stay_texts():
    r = kv.evaluate(EXAMPLE, evaluate=1150, average=(1400, 2900))
    df = kv.table(EXAMPLE, evaluate=1150, average=(1400, 2900))
    assert r.cells == {name: cell for name, cell in zip(kv.COLUMNS, table_cells(
        kv.table_text(EXAMPLE, evaluate=1150, average=(1400, 2900)))[1])}
    assert r.row["samples"] == 3000 and type(r.row["samples"]) is int
    assert r.row["conductance_mean_s"] == df["conductance_mean_s"][0]
    assert type(r.row["conductance_mean_s"]) is float
    assert r.row["sweep"] is None and r.row["fourier_n"] is None
    assert r.row["average_text"] == "-26.15\u00b11.92 mV,  42.10\u00b17.37 nS"
    for name, value in r.row.items():
        assert value is None or type(value) is {"Int64": int, "float64": float}.get(
            str(df[name].dtype), str), name


def test_fourier_values_are_also_given_in_siemens():
    r = kv.evaluate(EXAMPLE, fourier=(1400, 2900))
    assert r.fourier_s[0] == float(r.fourier[0]) * 1e-9 or \
        abs(r.fourier_s[0] / (float(r.fourier[0]) * 1e-9) - 1) < 1e-15
    assert r.fourier_s.dtype == np.float64 and len(r.fourier_s) == len(r.fourier)
    spectrum = r.spectrum
    assert list(spectrum.columns) == ["k", "frequency_hz", "re_ns", "im_ns", "magnitude_ns",
                                      "re_s", "im_s", "magnitude_s"]
    assert np.allclose(spectrum["magnitude_s"], spectrum["magnitude_ns"] * 1e-9, rtol=1e-15)


def test_a_recording_with_another_current_keeps_where_it_came_from(scratch):
    rec = kv.read_abf(ABF / "171116sh_0016.abf", every=2)
    changed = rec.with_current(-50e-12)
    assert (changed.path, changed.sweep, changed.channel) == (rec.path, rec.sweep, rec.channel)
    assert changed.current == "-5e-11 A" and rec.current != changed.current
    evaluation = {"evaluate": 1150, "average": (1400, 2900)}
    r = kv.evaluate(changed, **evaluation)
    assert r.cells == kv.evaluate(rec, current=-50e-12, **evaluation).cells
    assert r.row["recording_sha256"] == kv.evaluate(rec, current="-50 pA").row["recording_sha256"]
    with pytest.raises(kv.RefusedError, match='current: "abc" is not a current'):
        rec.with_current("abc")
    # The file holds no current: none is shown, and none is written into a file.
    assert rec.current is None
    with pytest.raises(kv.RefusedError, match="not in the file: give it with with_current"):
        rec.write(scratch / "sweep.cpt")
    assert not (scratch / "sweep.cpt").exists()
    changed.write(scratch / "sweep.cpt")
    assert kv.read(scratch / "sweep.cpt").current == "-5e-11 A"

    frame = changed.to_dataframe(r)
    assert list(frame.columns) == ["time_s", "potential_v", "conductance_s"]
    assert np.array_equal(frame["time_s"], changed.time)
    assert np.array_equal(frame["conductance_s"], r.conductance)
    assert list(kv.read(EXAMPLE).to_dataframe().columns) == ["time_s", "potential_v"]
