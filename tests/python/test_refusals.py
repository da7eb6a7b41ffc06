"""Every refusal raises its exception with korvelin-batch's or korvelin-make-cpt's message,
and leaves no file behind."""
import pathlib
import shutil
import types

import numpy as np
import pytest

import korvelin as kv
from conftest import EXAMPLE, batch


def test_the_errors_are_value_and_os_errors():
    assert issubclass(kv.RefusedError, ValueError) and issubclass(kv.FileError, OSError)


def in_python_words(message, option):
    """korvelin-batch's message with its option named as Python's keyword."""
    return message.replace(option, option[2:].replace("-", "_"))


OPTION_REFUSALS = [
    ({"current": "abc"}, ["--current", "abc"]),
    ({"current": "5"}, ["--current", "5"]),
    ({"resistance": "abc"}, ["--resistance", "abc"]),
    ({"reference_points": 0}, ["--reference-points", "0"]),
    ({"conductance_range": ("x", "y")}, ["--conductance-range", "x", "y"]),
    ({"evaluate": 99999}, ["--evaluate", "99999"]),
    ({"average": (5, 5)}, ["--average", "5", "5"]),
    ({"fourier": (2999, 10)}, ["--fourier", "2999", "10"]),
]


@pytest.mark.parametrize("options,args", OPTION_REFUSALS, ids=[a[0] for _, a in OPTION_REFUSALS])
def test_a_refused_option_carries_korvelin_batch_s_message(options, args, scratch):
    run = batch(*args, "--export", scratch / "b.txt", EXAMPLE)
    assert run.returncode == 2
    with pytest.raises(kv.RefusedError) as refused:
        kv.evaluate(EXAMPLE, export=scratch / "m.txt", **options)
    assert "korvelin-batch: " + str(refused.value) + "\n" == in_python_words(
        run.stderr.decode("utf-8"), args[0])
    assert not (scratch / "m.txt").exists()


TABLE_REFUSALS = [
    ({"channel": ""}, ["--channel", ""]),
    ({"sweep": "0"}, ["--sweep", "0"]),
    ({"every": 0}, ["--every", "0"]),
    ({"export": ""}, ["--export", ""]),
]


@pytest.mark.parametrize("options,args", TABLE_REFUSALS, ids=[a[0] for _, a in TABLE_REFUSALS])
def test_a_refused_table_option_carries_korvelin_batch_s_message(options, args):
    run = batch(*args, EXAMPLE, EXAMPLE)
    assert run.returncode == 2
    with pytest.raises(kv.RefusedError) as refused:
        kv.table_text([EXAMPLE, EXAMPLE], **options)
    assert "korvelin-batch: " + str(refused.value) + "\n" == in_python_words(
        run.stderr.decode("utf-8"), args[0])


def test_file_errors_carry_korvelin_batch_s_message(scratch):
    (scratch / "text.cpt").write_text("not a recording")
    for path in (scratch / "missing.cpt", scratch / "text.cpt"):
        run = batch(path)
        assert run.returncode == 1
        with pytest.raises(kv.FileError) as failed:
            kv.read(path)
        assert "korvelin-batch: " + str(failed.value) + "\n" == run.stderr.decode("utf-8")
    with pytest.raises(kv.FileError, match="settings file"):
        kv.evaluate(EXAMPLE, settings=scratch / "missing.ini")
    with pytest.raises(kv.FileError, match="Cannot write"):
        kv.read(EXAMPLE).write(scratch / "no" / "such.cpt")
    with pytest.raises(kv.FileError, match="Cannot write"):
        kv.write_file(scratch / "no" / "such.png", b"\x89PNG")
    (scratch / "empty").mkdir()
    with pytest.raises(kv.RefusedError, match="No experiment data file"):
        kv.table(scratch / "empty")


def test_outputs_the_module_cannot_deliver_are_refused(scratch):
    with pytest.raises(kv.RefusedError, match="standard output"):
        kv.evaluate(EXAMPLE, export="-")
    with pytest.raises(kv.RefusedError, match="would overwrite the data file"):
        kv.evaluate(EXAMPLE, export=EXAMPLE)
    with pytest.raises(kv.RefusedError, match="names one file for 2 recordings"):
        kv.table([EXAMPLE, EXAMPLE], export=scratch / "one.txt")
    with pytest.raises(TypeError, match="unknown option"):
        kv.evaluate(EXAMPLE, plot="x.png")


T = np.array([0.0, 0.001, 0.002])
V = np.array([-0.02, -0.021, -0.022])
ARRAY_REFUSALS = [
    ((T, [-0.02, np.nan, -0.02]), {}, "sample 1, potential: nan is not a finite number"),
    (([0, np.inf, 1], V), {}, "sample 1, time: inf is not a finite number"),
    (([0, 1e300, 2e300], V), {}, "sample 1, time: 1e+300 is beyond the range of the file's numbers"),
    (([0.0, 0.002, 0.001], V), {},
     "sample 2, time: the time 0.001 is earlier than 0.002 of sample 1; the times must not go backwards"),
    ((T, V[:2]), {}, "the time has 3 samples and the potential 2"),
    ((np.zeros((2, 3)), V), {}, "not an array of 2 dimensions"),
    ((["0", "1", "2"], V), {}, "are not numbers"),
    ((T, V), {"current": "abc"}, '--current: "abc" is not a current'),
    ((T, V), {"current": "x" * 21}, "is longer than 20 characters"),
    ((T, V), {"name": "\u4e00"}, "Windows ANSI"),
    ((T, V), {"period": "soon"}, 'period: "soon" is not a time, as in 0.01 or "10 ms"'),
    # korvelin-make-cpt's --period refuses these with the same words.
    ((T, V), {"period": -1}, 'period: "-1" is not more than 0'),
    ((T, V), {"period": 0}, 'period: "0" is not more than 0'),
    ((T, V), {"period": 1e-300}, 'period: "1e-300" is not more than 0'),
    ((T, V), {"time_range": ("0", "3")}, "--time-range"),
]


@pytest.mark.parametrize("arrays,texts,message", ARRAY_REFUSALS,
                         ids=[m[:24] for _, _, m in ARRAY_REFUSALS])
def test_arrays_a_recording_cannot_hold_are_refused(arrays, texts, message):
    with pytest.raises(kv.RefusedError) as refused:
        kv.Recording(*arrays, **texts)
    assert message in str(refused.value)


def test_arrays_of_any_length_are_a_recording_and_only_a_file_bounds_them(scratch):
    longer = kv.Recording(np.arange(40000) * 1e-3, np.linspace(-0.02, -0.03, 40000))
    assert len(longer) == 40000
    result = kv.evaluate(longer, evaluate=39000, average=(35000, 39999))
    assert result.row["status"] == "ok" and result.row["evaluate_index"] == 39000
    with pytest.raises(kv.RefusedError,
                       match="the recording has 40000 samples, more than the 16379 an "
                             "experiment data file holds"):
        longer.write(scratch / "long.cpt")
    assert not (scratch / "long.cpt").exists()



@pytest.fixture
def given(scratch):
    """What the calls below name: a recording and a result, a folder w/ with a subfolder and
    a table of it; each call names one of them, or out.txt, with a NUL byte after the name."""
    (scratch / "w" / "sub").mkdir(parents=True)
    shutil.copy(EXAMPLE, scratch / "w" / "sub" / "a.cpt")
    kv.write_table(scratch / "t.csv", [scratch / "w"])
    return types.SimpleNamespace(
        scratch=scratch, rec=kv.read(EXAMPLE), result=kv.evaluate(EXAMPLE, fourier=(1400, 1600)),
        example=str(EXAMPLE) + "\0", folder=str(scratch / "w") + "\0",
        table=str(scratch / "t.csv") + "\0", out=str(scratch / "out.txt") + "\0")


NUL_PATHS = {
    "read": lambda g: kv.read(g.example + ".abf"),
    "read_abf": lambda g: kv.read_abf(g.example + ".abf"),
    "evaluate": lambda g: kv.evaluate(g.example),
    "Recording.write": lambda g: g.rec.write(g.out + ".cpt"),
    "write_export": lambda g: g.result.write_export(g.out),
    "write_file": lambda g: kv.write_file(g.out + ".csv", b"x"),
    "write_file of a Path": lambda g: kv.write_file(pathlib.Path(g.out), b"x"),
    "export=": lambda g: kv.evaluate(g.rec, export=g.out),
    "write_settings=": lambda g: kv.evaluate(g.rec, write_settings=g.out),
    "spectrum=": lambda g: kv.evaluate(g.rec, fourier=(1400, 1600), spectrum=g.out),
    "settings=": lambda g: kv.evaluate(g.example[:-1], settings=g.table),
    # A folder given with a NUL was listed again below itself without end.
    "table_text": lambda g: kv.table_text([g.folder]),
    "table": lambda g: kv.table(g.folder),
    "table's export=": lambda g: kv.table_text([g.folder[:-1]], export=g.out + "{name}"),
    "write_table": lambda g: kv.write_table(g.out + ".csv", [g.folder[:-1]]),
    "write_table's paths": lambda g: kv.write_table(g.scratch / "u.csv", [g.folder]),
    "recompute": lambda g: kv.recompute(g.table),
    "recompute's base=": lambda g: kv.recompute(g.table[:-1], base=g.folder),
}


@pytest.mark.parametrize("call", NUL_PATHS)
def test_a_path_with_a_nul_byte_is_refused_before_anything_is_read_or_written(call, given):
    before = sorted(given.scratch.rglob("*"))
    with pytest.raises(ValueError, match="embedded null byte"):
        NUL_PATHS[call](given)
    assert sorted(given.scratch.rglob("*")) == before


WRONG_TYPES = [
    ({"average": 1400}, "average takes two values"),
    ({"fourier": "1400 2900"}, "fourier takes two values"),
    ({"time_range": (0, [3])}, "time_range takes texts or numbers in s"),
    ({"conductance_range": 1e-7}, "conductance_range takes two values"),
    ({"resistance": [1e9]}, "resistance takes a text such as"),
    ({"current": True}, "current takes a text such as"),
    ({"evaluate": object()}, "evaluate takes a text or a number"),
    ({"export": 3}, "export takes a file name"),
]


@pytest.mark.parametrize("options,message", WRONG_TYPES, ids=[m for _, m in WRONG_TYPES])
def test_a_value_of_the_wrong_type_is_a_type_error_naming_its_keyword(options, message):
    with pytest.raises(TypeError, match=message):
        kv.evaluate(EXAMPLE, **options)


def test_the_keywords_are_the_option_table_s_and_visible_to_inspect():
    import inspect
    table = [keyword for keyword, *_ in kv._KEYWORDS]
    only = inspect.Parameter.KEYWORD_ONLY
    for function, kinds in ((kv.evaluate, kv._RUN_KINDS), (kv.table, kv._TABLE_KINDS),
                            (kv.table_text, kv._TABLE_KINDS), (kv.write_table, kv._TABLE_KINDS),
                            (kv.read_abf, ("abf",))):
        keywords = [p for p in inspect.signature(function).parameters.values() if p.kind == only]
        assert [p.name for p in keywords] == [k for k in table if kv._KINDS[k] in kinds]
        assert all(p.annotation is not inspect.Parameter.empty for p in keywords)
        assert all(f"    {p.name}: " in function.__doc__ for p in keywords)
    assert inspect.signature(kv.read_abf).parameters["every"].default == 1
    assert kv.__version__ == batch("--version").stdout.decode().split(" ", 1)[1].strip()


def test_bad_paths_and_choices_of_a_table_are_refused_before_it_runs(scratch):
    missing = scratch / "no" / "such"
    for call in (kv.table, kv.table_text, lambda p, **o: kv.write_table(scratch / "t.csv", p, **o)):
        with pytest.raises(kv.FileError, match="No such file or directory") as failed:
            call([EXAMPLE, missing])
        assert failed.value.errno == 2
        for abf in ({"sweep": 2}, {"channel": "IN 0"}, {"every": 2}):
            with pytest.raises(kv.RefusedError, match="only experiment data files"):
                call(EXAMPLE, **abf)
    assert not (scratch / "t.csv").exists()
