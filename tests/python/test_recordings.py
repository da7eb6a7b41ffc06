"""Recordings read, made from arrays and written back."""
import warnings

import numpy as np
import pytest

import korvelin as kv
from conftest import EXAMPLE, SOURCE, VECTORS, batch


def copy_of(rec):
    lines = rec.header_lines
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # some vectors hold potentials beyond 10 V on purpose
        return kv.Recording(rec.time, rec.potential, period=repr(rec.period),
                            current=rec.current, time_range=rec.time_range,
                            potential_range=rec.potential_range, date=lines[0],
                            time_of_day=lines[1], name=lines[2], operator=lines[3],
                            comments=lines[4:])


@pytest.mark.parametrize("path", [EXAMPLE, *sorted(VECTORS.glob("*.cpt"))], ids=lambda p: p.stem)
def test_read_then_write_gives_the_same_file(path, scratch):
    rec = kv.read(path)
    assert rec.time.dtype == np.float64 and rec.potential.dtype == np.float64
    rec.write(scratch / "same.cpt")
    assert (scratch / "same.cpt").read_bytes() == path.read_bytes()
    copy_of(rec).write(scratch / "copy.cpt")
    assert (scratch / "copy.cpt").read_bytes() == path.read_bytes()


def test_the_example_s_header():
    rec = kv.read(EXAMPLE)
    assert len(rec) == 3000 and rec.time[1] == pytest.approx(0.001, rel=1e-11) and rec.period == pytest.approx(1e-3)
    assert rec.current == "-1 nA"
    assert rec.description.startswith("Date and time: \t14.03.1995 and 10:42\nName:")
    assert "20 °C" in rec.description


def test_a_recording_from_arrays_takes_make_cpt_s_defaults(scratch):
    t = np.arange(3000) * 1e-4
    v = np.where(t < 0.15, -0.02, -0.05)
    rec = kv.Recording(t, v.astype(np.float32))
    assert rec.period == pytest.approx(1e-4)
    assert rec.time_range == ("0", "300 ms") and rec.potential_range == ("-60", "-10 mV")
    assert rec.current == "1 uA"
    rec.write(scratch / "cell.cpt")
    back = kv.read(scratch / "cell.cpt")
    assert np.array_equal(back.time, rec.time) and np.array_equal(back.potential, rec.potential)
    assert np.allclose(back.time, t, rtol=1e-11)


@pytest.mark.parametrize("time,potential,message", [
    (np.arange(5) * 1e-3, np.full(5, -50.0), "most potentials exceed 10 V"),
    ([0, 0.001, 0.002, 0.004], np.zeros(4), "the times are not evenly spaced (steps from 0.001 to 0.002 s)"),
    ([0.5, 0.5], np.zeros(2), "all times are equal (0.5 s); the period is 0.01 s; give period"),
    ([0.0] * 999 + [3e-39], np.zeros(1000), "the step of the times, 3.003e-42 s, is below the "
     "smallest period the file holds: the period is 0; give period"),
])
def test_make_cpt_s_warnings(time, potential, message):
    with pytest.warns(UserWarning, match=message.replace("(", r"\(").replace(")", r"\)")):
        kv.Recording(time, potential)


def test_write_file_replaces_a_file_whole(scratch):
    target = scratch / "plot.png"
    target.write_bytes(b"old")
    kv.write_file(target, b"\x89PNG new")
    kv.write_file(scratch / "notes.txt", "20 \u00b0C\n")
    assert target.read_bytes() == b"\x89PNG new"
    assert (scratch / "notes.txt").read_bytes() == "20 \u00b0C\n".encode()
    assert sorted(p.name for p in scratch.iterdir()) == ["notes.txt", "plot.png"]


def test_every_example_of_the_module_s_help_runs(monkeypatch):
    import doctest

    from conftest import SOURCE
    monkeypatch.chdir(SOURCE)
    found = doctest.testmod(kv, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert found.attempted >= 5 and found.failed == 0


def test_the_manual_page_runs_and_names_every_public_name(monkeypatch):
    import doctest
    import html
    import re

    from conftest import SOURCE
    page = html.unescape((SOURCE / "src/resources/help/python.html").read_text(encoding="utf-8"))
    monkeypatch.chdir(SOURCE)
    examples = [block for block in re.findall(r"<pre>(.*?)</pre>", page, re.S) if ">>>" in block]
    for block in examples:
        test = doctest.DocTestParser().get_doctest(block, {}, "python.html", None, 0)
        runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
        runner.run(test)
        assert runner.failures == 0
    assert examples
    functions = {name for name, value in vars(kv).items()
                 if callable(value) and getattr(value, "__module__", "") == "korvelin"
                 and not name.startswith("_")}
    assert functions <= set(kv.__all__)
    public = set(kv.__all__) | {name for cls in (kv.Recording, kv.Result)
                                for name in vars(cls) if not name.startswith("_")}
    assert sorted(name for name in public
                  if not re.search(rf"<tt>[^<]*\b{name}\b", page)) == []


def test_nwb_written_by_recording_and_result_is_what_batch_writes_and_reads(scratch):
    rec = kv.read(EXAMPLE)
    rec.write(scratch / "rec.nwb")
    again = kv.read(scratch / "rec.nwb")
    assert (again.sweep, again.channel) == (1, "electrode")
    assert np.array_equal(again.potential, rec.potential)
    assert np.array_equal(again.time, rec.time)
    result = kv.evaluate(rec, evaluate=100)
    result.write_nwb(scratch / "result.nwb")
    ran = batch("--evaluate", "100", "--nwb", scratch / "batch.nwb", EXAMPLE)
    assert ran.returncode == 0, ran.stderr
    assert (scratch / "result.nwb").read_bytes() == (scratch / "batch.nwb").read_bytes()
    row = kv.table(scratch / "result.nwb", evaluate=100).iloc[0]
    assert (row["status"], row["sweep"], row["channel"]) == ("ok", 1, "electrode")
    with pytest.raises(kv.FileError, match="has 1 current-clamp series"):
        kv.read_nwb(scratch / "rec.nwb", sweep=2)


def test_a_sweep_longer_than_an_experiment_data_file_is_written_to_nwb_whole(scratch):
    rec = kv.read_abf(SOURCE / "tests" / "fixtures" / "abf" / "171116sh_0016.abf", sweep=2)
    rec = rec.with_current("-50 pA")
    assert len(rec.potential) == 20000
    rec.write(scratch / "long.nwb")
    again = kv.read(scratch / "long.nwb")
    assert np.array_equal(again.potential, rec.potential)
    assert np.array_equal(again.time, rec.time)
    with pytest.raises(kv.RefusedError, match="20000 samples, more than the 16379"):
        rec.write(scratch / "long.cpt")
    assert not (scratch / "long.cpt").exists()
