"""Korvelin's exact evaluation of membrane conductance measurements, from Python.

The module runs the same code as the window and korvelin-batch, so its results are theirs
byte for byte:

    >>> import korvelin as kv
    >>> rec = kv.read("examples/relaxation.cpt")
    >>> r = kv.evaluate(rec, reference_points=51, analytical_points=51,
    ...                 conductance_range=(0, 1e-7), evaluate=1150, average=(1400, 2900))
    >>> r.average_text
    '-26.15±1.92 mV,  42.2±4.1 nS'
    >>> r.row["conductance_mean_s"]      # a float, in siemens
    4.21579863905e-08
    >>> df = kv.table(["examples/"], resistance="10 G", evaluate=1150, average=(1400, 2900))
    >>> df.loc[0, "samples"], str(df["samples"].dtype)
    (3000, 'Int64')

Quantities are texts as korvelin-batch takes them ("10 G", "-50 pA", ("0", "100 nS")) or
plain numbers in SI base units: seconds, volts, siemens, ohms and amperes. resistance=1e9 is
1 G ohm; an axis range of numbers, time_range=(0, 3), is written in the largest of the axis's
units in which its larger end is 1 or more (s, ms, us, ns; V, mV, uV; S, mS, uS, nS, pS), so
(0, 3) reads ("0", "3 s") and (0, 1e-7) reads ("0", "100 nS"). A value of another type raises
TypeError naming its keyword.

Units: Recording.time is in s, potential in V, period in s; Result.conductance and the
table's *_s columns in S (the columns' names end in their SI unit). Result.fourier and the
spectrum's *_ns columns are nS, as korvelin-batch prints them; Result.fourier_s and the
spectrum's re_s, im_s and magnitude_s are the same in S.

pandas is needed by table(), Result.spectrum and Recording.to_dataframe() alone; the package
recommends it (python3-pandas), and NumPy is a dependency.

read(path)               a Recording from an experiment data file (*.cpt), or the first
                         sweep of an ABF recording (*.abf)
read_abf(path, sweep=1, channel=None, every=1)
                         one sweep of an ABF recording, as korvelin-batch reads it
Recording(time, potential, ...)
                         a recording made from arrays, checked as korvelin-make-cpt checks
                         its tables; .write(path) writes it as an experiment data file
evaluate(recording, ...) one recording with korvelin-batch's options: a Result
table(paths, ...)        many recordings or folders of them on several workers: a
                         pandas.DataFrame with the columns of korvelin-batch's --table
table_text(paths, ...)   the same table as the CSV text korvelin-batch writes
write_table(path, paths, ...)
                         that table written to a file, as --table writes it (TSV for .tsv)
write_file(path, data)   bytes or a text written whole or not at all, as every output is
merge_tables(out, parts)  the tables of the parts of a split (shard=(K, N) of write_table,
                         or korvelin-batch --shard) merged into the table of one run, as
                         korvelin-batch --merge does
recompute(table, base=None, jobs=0)
                         a results table computed again and compared, as korvelin-batch
                         --recompute does: a Recomputed(identical, differences, summary)

Options (keyword arguments of evaluate, table and table_text) are korvelin-batch's, applied
in its order whatever their order in the call, as the dialogs and commands they stand for; a
pair such as time_range=("0", "3 s") or average=(1400, 2900) is given as a tuple. A point
of evaluate, average or fourier is a sample number (a whole number, 1150 or 1150.0) or a
time as a text with a unit (evaluate="1.15 s"): the sample a click at that time picks. They are
listed at the end of this text, each with its option of korvelin-batch. A plain number given
to current is in amperes; an ABF recording holds no current, so its sweeps need it. Outputs
(export, write_settings, spectrum) are written as korvelin-batch writes them, all together once
the run has succeeded; in table() they take {name} for each recording's name. sweep, channel
and every apply to the ABF recordings of table, table_text and write_table, and so does
shard=(K, N): only the K-th of N parts of the recordings, for merge_tables to put together.

Pictures (--plot, --report) need the window's drawing and are left to
korvelin-batch.

A refused value raises RefusedError (a ValueError) with the dialog's message, such as
'Invalid value of resistance: "abc"'; so does a file name holding a NUL byte, as Python's os
functions refuse it, before anything is read or written. A file that cannot be read or
written, or is not an experiment data file, raises FileError (an OSError). Nothing is half
written.
"""

import collections
import csv
import decimal
import errno
import functools
import inspect
import io
import numbers
import os
import re
import warnings

import numpy as np

from . import _korvelin
from ._korvelin import FileError, RefusedError

__version__ = _korvelin._version

__all__ = ["read", "read_abf", "read_nwb", "evaluate", "table", "table_text", "write_table",
           "write_file", "recompute", "merge_tables", "Recording", "Result", "Recomputed",
           "RefusedError", "FileError", "COLUMNS"]

RefusedError.__doc__ = ("A value or option refused with the program's own message, as "
                        "korvelin-batch refuses it with exit status 2. A ValueError.")
FileError.__doc__ = ("A file that cannot be read or written, or is not an experiment data file, "
                     "as korvelin-batch fails with exit status 1. An OSError.")

#: The columns of the results table, in order; names carry their SI unit.
COLUMNS = tuple(name for name, _, _ in _korvelin._schema)

# Each column's type ("text", "integer" or "real") and unit, from the program's column schema.
_COLUMN_TYPES = {name: kind for name, kind, _ in _korvelin._schema}

# The keywords of korvelin-batch's options, from its option table: (keyword, kind, number of
# values, option, help).
_KEYWORDS = tuple(_korvelin._keywords)
_PATH_OPTIONS = tuple(k for k, kind, *_ in _KEYWORDS if kind in ("settings", "output"))
_PAIR_OPTIONS = tuple(k for k, _, arity, *_ in _KEYWORDS if arity == 2)
_ABF_OPTIONS = tuple(k for k, kind, *_ in _KEYWORDS if kind == "abf")
_TABLE_OPTIONS = tuple(k for k, kind, *_ in _KEYWORDS if kind == "batch")
_TEXT_OPTIONS = tuple(k for k, _, arity, *_ in _KEYWORDS
                      if arity == 1 and k not in _ABF_OPTIONS + _TABLE_OPTIONS)


def _keyword_lines():
    """One entry per keyword, with korvelin-batch's help of its option."""
    lines = ["", "Options:", ""]
    for keyword, _, arity, option, help_text in _KEYWORDS:
        given = f"{keyword}=(A, B)" if arity == 2 else f"{keyword}=..."
        lines.append(f"    {given:<28} {option}")
        lines += [f"        {line}" for line in help_text.splitlines()]
    return "\n".join(lines) + "\n"


__doc__ += _keyword_lines()

# What each keyword takes, for the signatures; every keyword of the option table has one.
_PATH = "str | os.PathLike"
_KEYWORD_TYPES = {
    "settings": _PATH, "export": _PATH, "write_settings": _PATH, "spectrum": _PATH,
    "current": "str | float", "resistance": "str | float",
    "reference_points": "int | str", "analytical_points": "int | str", "evaluate": "int | str",
    "time_range": "tuple[str | float, str | float]",
    "potential_range": "tuple[str | float, str | float]",
    "conductance_range": "tuple[str | float, str | float]",
    "average": "tuple[int, int]", "fourier": "tuple[int, int]",
    "sweep": "int | str", "channel": "str | int", "every": "int", "shard": "tuple[int, int]",
}
_KINDS = {keyword: kind for keyword, kind, *_ in _KEYWORDS}


def _keyword_parameters(kinds, defaults=None):
    """The keyword-only parameters of the option table's keywords of `kinds`, in its order."""
    defaults = defaults or {}
    return [inspect.Parameter(keyword, inspect.Parameter.KEYWORD_ONLY,
                              default=defaults.get(keyword), annotation=_KEYWORD_TYPES[keyword])
            for keyword, kind, *_ in _KEYWORDS if kind in kinds]


def _keyword_doc(kinds):
    lines = ["", "Keywords:"]
    for keyword, kind, _, option, help_text in _KEYWORDS:
        if kind in kinds:
            lines.append(f"    {keyword}: {' '.join(help_text.split())} ({option})")
    return "\n".join(lines) + "\n"


def _python_words(message):
    """A message of the program with its command-line options named as Python's keywords:
    "--every 2 makes it fit" becomes "every=2 makes it fit"."""
    keywords = {option: keyword for keyword, _, _, option, _ in _KEYWORDS}

    def keyword(match):
        name = keywords.get(match.group(1))
        if name is None:
            return match.group(0)
        return f"{name}={match.group(2)}" if match.group(2) else name + match.group(3)

    return re.sub(r"(--[a-z][a-z-]*)(?: ([-+]?\d[\w.+-]*)|(\W|$))", keyword, message)


def _with_keywords(kinds, defaults=None):
    """Gives a function taking **options the keyword-only parameters of the option table's
    keywords of `kinds`, for help, inspect.signature and completion, and its errors the
    keywords' names. The function itself still checks what it is given, so the table stays
    the one list of the keywords."""

    def decorate(function):
        signature = inspect.signature(function)
        parameters = [p for p in signature.parameters.values()
                      if p.kind is not inspect.Parameter.VAR_KEYWORD]
        parameters += _keyword_parameters(kinds, defaults)

        @functools.wraps(function)
        def call(*args, **kwargs):
            try:
                return function(*args, **kwargs)
            except (RefusedError, FileError) as error:
                worded = _python_words(str(error))
                if worded == str(error):
                    raise
                raise type(error)(worded) from None

        call.__signature__ = signature.replace(parameters=parameters)
        call.__doc__ = (function.__doc__ or "") + "\n" + _keyword_doc(kinds)
        return call

    return decorate


_RUN_KINDS = ("settings", "row", "output")
_TABLE_KINDS = _RUN_KINDS + ("abf", "batch")


def _text(name, value):
    if isinstance(value, str):
        return value
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        if hasattr(value, "__fspath__"):
            return str(value.__fspath__())
        raise TypeError(f"{name} takes a text or a number, not {type(value).__name__}")
    if isinstance(value, numbers.Integral):
        return str(int(value))
    value = float(value)
    return str(int(value)) if value.is_integer() and abs(value) < 1e15 else repr(value)


def _path(name, value):
    """A file or folder name as the module hands it on. One with a NUL byte is refused as os
    refuses it: no file has such a name, and the part before the NUL names another file."""
    if not isinstance(value, (str, os.PathLike)):
        raise TypeError(f"{name} takes a file name (a text or a path), "
                        f"not {type(value).__name__}")
    path = _text(name, value)
    if "\0" in path:
        raise RefusedError(f"{name}: embedded null byte in {path!r}")
    return path


# The units a plain number is taken in, and the units an axis range given as numbers is
# written in: of those, the largest in which the larger end is 1 or more (the smallest when
# both ends are below it), as the readable ranges of recordings brought in from other files
# choose theirs.
_RANGE_UNITS = {
    "time_range": (("s", 0), ("ms", -3), ("us", -6), ("ns", -9)),
    "potential_range": (("V", 0), ("mV", -3), ("uV", -6)),
    "conductance_range": (("S", 0), ("mS", -3), ("uS", -6), ("nS", -9), ("pS", -12)),
}
_EXAMPLES = {"current": '"-50 pA"', "resistance": '"10 G"', "time_range": '(0, 3) or ("0", "3 s")',
             "potential_range": '(-0.06, -0.01) or ("-60", "-10 mV")',
             "conductance_range": '(0, 1e-7) or ("0", "100 nS")', "average": "(1400, 2900)",
             "fourier": "(1400, 2900)"}
_SI_UNITS = {"current": "A", "resistance": "ohm", "time_range": "s", "potential_range": "V",
             "conductance_range": "S"}


def _decimal(value):
    """A plain number as the exact decimal it reads as: 1e-7 is 1E-7, not its binary
    neighbour."""
    if isinstance(value, numbers.Integral):
        return decimal.Decimal(int(value))
    value = float(value)
    if value != value or value in (float("inf"), float("-inf")):
        raise RefusedError(f"{value!r} is not a finite number")
    return decimal.Decimal(repr(value))


def _decimal_of_text(text):
    return decimal.Decimal(text.strip())


def _decimal_text(value):
    text = format(value.normalize(), "f")
    return "0" if text in ("-0", "0") else text


def _is_number(value):
    return isinstance(value, numbers.Real) and not isinstance(value, bool)


def _quantity(name, value):
    """A current or resistance: a text as given, a plain number in amperes or ohms."""
    if isinstance(value, str):
        return value
    if not _is_number(value):
        raise TypeError(f"{name} takes a text such as {_EXAMPLES[name]} or a number in "
                        f"{_SI_UNITS[name]}, not {type(value).__name__}")
    # As current= has always been written into the options column: "-1e-09 A".
    return f"{_text(name, value)} {_SI_UNITS[name]}"


def _range(name, value):
    """An axis range: texts as given, plain numbers in SI units written in one readable
    unit, ("0", "3 s") for (0, 3)."""
    if isinstance(value, (str, bytes)) or not hasattr(value, "__len__") or len(value) != 2:
        raise TypeError(f"{name} takes two values, texts or numbers in {_SI_UNITS[name]}, "
                        f"as in {_EXAMPLES[name]}")
    for end in value:
        if not isinstance(end, str) and not _is_number(end):
            raise TypeError(f"{name} takes texts or numbers in {_SI_UNITS[name]}, "
                            f"not {type(end).__name__}")
    low, high = value
    numbers_given = [_decimal(end) for end in value if _is_number(end)]
    if not numbers_given:
        return (low, high)
    largest = max(abs(number) for number in numbers_given)
    units = _RANGE_UNITS[name]
    unit, exponent = next(((u, e) for u, e in units if largest.scaleb(-e) >= 1), units[-1])

    def written(end, with_unit):
        if isinstance(end, str):
            return end
        text = _decimal_text(_decimal(end).scaleb(-exponent))
        return f"{text} {unit}" if with_unit else text

    # The minimum without a unit takes the maximum's; after a text maximum it needs its own.
    return (written(low, isinstance(high, str)), written(high, True))


def _pair(name, value):
    """Two sample numbers or texts, as in average=(1400, 2900)."""
    if isinstance(value, (str, bytes)) or not hasattr(value, "__len__") or len(value) != 2:
        raise TypeError(f"{name} takes two values, as in {_EXAMPLES[name]}")
    return (_text(name, value[0]), _text(name, value[1]))


def _options(given, abf=False):
    options = {}
    for name, value in given.items():
        if value is None:
            continue
        if abf and name == "every":
            options[name] = str(_whole("every", value))
        elif abf and name == "shard":
            options[name] = _shard(value)
        elif name in ("current", "resistance"):
            options[name] = _quantity(name, value)
        elif name in _RANGE_UNITS:
            options[name] = _range(name, value)
        elif name in _PATH_OPTIONS:
            options[name] = _path(name, value)
        elif name in _TEXT_OPTIONS or (abf and name in _ABF_OPTIONS):
            options[name] = _text(name, value)
        elif name in _PAIR_OPTIONS:
            options[name] = _pair(name, value)
        elif name in _ABF_OPTIONS:
            raise TypeError(f"{name} chooses what is read from an ABF file: give it to read_abf")
        elif name in _TABLE_OPTIONS:
            raise TypeError(f"{name} chooses the recordings of a table: give it to write_table")
        else:
            raise TypeError(f"unknown option {name!r}; the options are "
                            + ", ".join(_TEXT_OPTIONS + _PAIR_OPTIONS + _ABF_OPTIONS + _TABLE_OPTIONS))
    return options


def _shard(value):
    """shard=(K, N) as --shard takes it, "K/N"; its refusals are korvelin-batch's."""
    if isinstance(value, (str, bytes)) or not hasattr(value, "__len__") or len(value) != 2:
        raise RefusedError("shard: needs two values, the part and the number of parts, as in (1, 4)")
    return f"{_whole('shard', value[0])}/{_whole('shard', value[1])}"


def _whole(name, value):
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise RefusedError(f"{name}: {value!r} is not a whole number of 1 or more")
    return int(value)


def _values(name, values):
    array = np.asarray(values)
    if array.ndim != 1:
        raise RefusedError(f"{name}: a recording takes one value per sample, "
                           f"not an array of {array.ndim} dimensions")
    if array.dtype.kind not in "iuf":
        raise RefusedError(f"{name}: values of type {array.dtype} are not numbers")
    return np.ascontiguousarray(array, dtype=np.float64)


class Recording:
    """One recording: its samples and the header of its experiment data file.

    Recording(time, potential, period=None, current="1 uA", time_range=None,
              potential_range=None, date="", time_of_day="", name="", operator="",
              comments=())

    makes one from arrays of times in seconds and potentials in volts, with the checks of
    korvelin-make-cpt: every value finite and within the file's numbers, and times that
    never go backwards; otherwise RefusedError names the sample.
    Each value is stored as the nearest number the file holds. The period (seconds, or a
    text such as "1 ms") is by default the mean step of the times; the axis range texts are
    by default the recording's own extent rounded outward, as in ("0", "3 s"). Texts are
    stored in Windows ANSI (cp1252): ranges and current hold at most 20 characters, the
    header lines 63. As korvelin-make-cpt, it warns (UserWarning) when most potentials exceed
    10 V, and, when no period is given, when the times are not evenly spaced, all equal, or
    so close that the period is stored as 0. A period given is refused unless it is more than
    0 once stored, as korvelin-make-cpt's --period.

    Attributes: time and potential (NumPy float64 arrays, s and V: the stored values
    exactly), period (s), current (text), description (what the Description dialog shows),
    header_lines (the ten header lines), time_range and potential_range (texts), path (the
    file it was read from, or None), sweep and channel (of an ABF file, else None).
    """

    def __init__(self, time, potential, period=None, current="1 uA", time_range=None,
                 potential_range=None, date="", time_of_day="", name="", operator="",
                 comments=()):
        comments = list(comments)
        if len(comments) > 6:
            raise RefusedError(f"comments: a header holds 6 comment lines, not {len(comments)}")
        lines = [date, time_of_day, name, operator] + comments
        pairs = []
        for label, pair in (("time_range", time_range), ("potential_range", potential_range)):
            if pair is not None and (isinstance(pair, str) or len(pair) != 2):
                raise RefusedError(f"{label}: needs two texts, as in (\"0\", \"3 s\")")
            pairs.append(None if pair is None else (_text(label, pair[0]), _text(label, pair[1])))
        if period is not None:
            period = _text("period", period)
        self._core = _korvelin._make(_values("time", time), _values("potential", potential),
                                     period, _text("current", current), pairs[0], pairs[1],
                                     [_text("header line", line) for line in lines])
        self._warn(period_given=period is not None)

    def _warn(self, period_given):
        """The warnings of korvelin-make-cpt, on what was stored."""
        t, v = self.time, self.potential
        if 2 * np.count_nonzero(np.abs(v) > 10) > len(v):
            warnings.warn("most potentials exceed 10 V in magnitude, read as V; if they are "
                          "millivolts, give them in volts", stacklevel=3)
        if not period_given and len(t) >= 2 and t[-1] == t[0]:
            warnings.warn(f"all times are equal ({t[0]:.6g} s); the period is {self.period:.6g} s; "
                          "give period", stacklevel=3)
        elif not period_given and len(t) >= 2 and self.period == 0:
            warnings.warn(f"the step of the times, {(t[-1] - t[0]) / (len(t) - 1):.6g} s, is below "
                          "the smallest period the file holds: the period is 0; give period",
                          stacklevel=3)
        if not period_given and len(t) >= 3:
            steps = np.diff(t)
            mean = (t[-1] - t[0]) / (len(t) - 1)
            if steps.max() - steps.min() > mean / 100:
                warnings.warn(f"the times are not evenly spaced (steps from {steps.min():.6g} to "
                              f"{steps.max():.6g} s); the period is their mean, {mean:.6g} s",
                              stacklevel=3)

    @classmethod
    def _wrap(cls, core):
        recording = cls.__new__(cls)
        recording._core = core
        return recording

    time = property(lambda self: self._core.time, doc="The sample times in seconds.")
    potential = property(lambda self: self._core.potential,
                         doc="The electrode potentials in volts.")
    period = property(lambda self: self._core.period, doc="The sampling period in seconds.")
    current = property(lambda self: self._core.current,
                       doc="The measuring current text; None for an ABF sweep, whose file holds "
                           "none, until with_current() gives one.")
    description = property(lambda self: self._core.description,
                           doc="The description as the Description dialog shows it.")
    header_lines = property(lambda self: self._core.header_lines,
                            doc="Date, time of day, name, operator and six comment lines.")
    time_range = property(lambda self: self._core.time_range, doc="The time axis texts.")
    potential_range = property(lambda self: self._core.potential_range,
                               doc="The potential axis texts.")
    path = property(lambda self: self._core.path, doc="The file read, or None.")
    sweep = property(lambda self: self._core.sweep,
                     doc="The sweep (from 1) read from an ABF file, or None.")
    channel = property(lambda self: self._core.channel,
                       doc="The channel read from an ABF file, or None.")

    def __len__(self):
        return len(self._core)

    def __repr__(self):
        where = f" from {self.path!r}" if self.path else ""
        return f"<korvelin.Recording of {len(self)} samples{where}>"

    def with_current(self, current):
        """The same recording with another measuring current: a text such as "-50 pA", or a
        plain number in amperes. Its path, sweep, channel and file hash stay, and evaluate()
        runs it as with current=, which its row's options then name."""
        text = _quantity("current", current)
        changed = Recording._wrap(self._core._with_current(text))
        changed._current = text
        return changed

    def to_dataframe(self, result=None):
        """The samples as a pandas.DataFrame: time_s (s) and potential_v (V), and with the
        Result of evaluate() on this recording also conductance_s (S)."""
        import pandas as pd
        columns = {"time_s": self.time, "potential_v": self.potential}
        if result is not None:
            if not isinstance(result, Result):
                raise TypeError(f"result takes a Result of evaluate(), not "
                                f"{type(result).__name__}")
            if len(result.conductance) != len(self):
                raise RefusedError(f"result: holds {len(result.conductance)} samples, the "
                                   f"recording {len(self)}")
            columns["conductance_s"] = result.conductance
        return pd.DataFrame(columns)

    def write(self, path):
        """Writes the recording as an experiment data file, whole or not at all; a name
        ending in .nwb writes it as an NWB file of one current-clamp series.

        An earlier file of that name keeps its place until the new one is complete;
        FileError says why it could not be written; RefusedError says that a recording of more
        than 16379 samples does not fit in one experiment data file (an NWB file holds it
        whole)."""
        self._core.write(_path("path", path))


class Result:
    """What evaluate() came to for one recording.

    conductance   NumPy float64 array in siemens: what the window computes, sample for
                  sample (zeros without evaluate)
    average_text  the text the status row shows after average, or None
    row           dict of the results table's columns and values, typed as the
                  DataFrame's columns (int, float, str, None)
    cells         the same row as the texts of its cells, as --table writes them
    notes         what qualifies the results, as korvelin-batch says on standard error
    fourier       the Fourier values as korvelin-batch prints them, one text each, in nS
    fourier_s     the same values in siemens, a NumPy float64 array
    export_text() the text export, as --export and the window's Save write it
    write_export(path)       writes that export through the program's checked writer
    write_nwb(path)          the recording and its evaluation as an NWB file, as --nwb
    spectrum_text(format)    the spectrum table of --spectrum ("csv" or "tsv")
    spectrum      that table as a pandas.DataFrame
    """

    def __init__(self, core):
        self._core = core

    conductance = property(lambda self: self._core.conductance,
                           doc="The conductance of every sample in siemens.")
    average_text = property(lambda self: self._core.average_text,
                            doc="The averages as the status row shows them, or None.")
    cells = property(lambda self: self._core.row,
                     doc="The results table's row as texts: column to cell, as --table writes it.")
    notes = property(lambda self: self._core.notes, doc="What qualifies the results.")
    fourier = property(lambda self: self._core.fourier,
                       doc="The Fourier values' texts, in nS, as korvelin-batch prints them.")

    @property
    def row(self):
        """The results table's row, each value typed as its DataFrame column: int, float or
        None for an empty number, str for a text."""
        return {name: _value(_COLUMN_TYPES[name], cell) for name, cell in self.cells.items()}

    @property
    def fourier_s(self):
        """The Fourier values in siemens, a NumPy float64 array, each the nearest double to
        its text in nS."""
        return np.array([float(_decimal_of_text(text).scaleb(-9)) for text in self.fourier],
                        dtype=np.float64)

    def export_text(self):
        """The text export (tab-separated, CR LF), byte for byte as --export writes it."""
        return self._core.export_text().decode("cp1252")

    def write_export(self, path):
        """Writes the text export to `path` as --export does: whole or not at all."""
        self._core.write_export(_path("path", path))

    def write_nwb(self, path):
        """Writes the recording with its evaluation as --nwb does: an NWB file holding the
        series, the conductance, the results row with its provenance and the settings record,
        whole or not at all."""
        self._core.write_nwb(_path("path", path))

    def spectrum_text(self, format="csv"):
        """The Fourier spectrum table as --spectrum writes it; format "csv" or "tsv"."""
        if format not in ("csv", "tsv"):
            raise RefusedError(f"format: {format!r} is neither \"csv\" nor \"tsv\"")
        return self._core.spectrum_text(format)

    @property
    def spectrum(self):
        """The Fourier spectrum as a pandas.DataFrame: k, frequency_hz, and re_ns, im_ns and
        magnitude_ns in nS as spectrum_text() writes them, then re_s, im_s and magnitude_s,
        the same in siemens."""
        import pandas as pd
        texts = pd.read_csv(io.StringIO(self.spectrum_text()), dtype=str)
        frame = pd.read_csv(io.StringIO(self.spectrum_text()), float_precision="round_trip")
        for part in ("re", "im", "magnitude"):
            frame[f"{part}_s"] = np.array(
                [float(_decimal_of_text(text).scaleb(-9)) for text in texts[f"{part}_ns"]],
                dtype=np.float64)
        return frame

    def __repr__(self):
        return f"<korvelin.Result {self.row.get('status')!r}>"


def read(path):
    """Reads an experiment data file (*.cpt) into a Recording; a name ending in .abf reads the
    first sweep of an ABF recording (see read_abf), one ending in .nwb the first current-clamp
    series of an NWB file (see read_nwb).

    A file that cannot be opened, or is not an experiment data file, raises FileError with
    the window's message."""
    path = _path("path", path)
    if path.lower().endswith(".abf"):
        return read_abf(path)
    if path.lower().endswith(".nwb"):
        return read_nwb(path)
    return Recording._wrap(_korvelin._read(path))


def read_nwb(path, sweep=1):
    """Reads one current-clamp series of an NWB file into a Recording, as korvelin-batch reads
    it: the sweep-th (from 1) of /acquisition in sweep-number order, its electrode as the
    channel and its bias current as the measuring current."""
    return Recording._wrap(_korvelin._read_nwb(_path("path", path), _whole("sweep", sweep)))


@_with_keywords(("abf",), {"sweep": 1, "every": 1})
def read_abf(path, **options):
    """Reads one sweep (from 1) of an ABF recording into a Recording, as korvelin-batch and
    korvelin-make-cpt read it: the channel by its name or number from 1 (by default the first
    in V, mV or uV), potentials in volts, times from the sweep's start, every `every`-th
    sample at `every` times the period, and header lines that say where it comes from. The
    recording's sweep and channel attributes name what was read, and its row in evaluate()
    carries them. The file holds no measuring current: evaluate() needs current= for it. A
    file that cannot be read or a sweep or channel it lacks raises FileError. A sweep of any
    length is read whole; every=2 and more keeps fewer samples."""
    for name in options:
        if _KINDS.get(name) != "abf":
            raise TypeError(f"read_abf() got an unexpected keyword argument {name!r}")
    sweep, channel, every = (options.get(name) for name in ("sweep", "channel", "every"))
    return Recording._wrap(_korvelin._read_abf(
        _path("path", path), _text("sweep", 1 if sweep is None else sweep),
        "" if channel is None else _text("channel", channel),
        _whole("every", 1 if every is None else every)))


@_with_keywords(_RUN_KINDS)
def evaluate(recording, **options):
    """Evaluates one recording (a Recording, or the path of a file) with korvelin-batch's
    options as keyword arguments (see help(korvelin)), and returns a Result.

    A refused value raises RefusedError, a file problem FileError; then no output is
    written."""
    options = _options(options)
    if not isinstance(recording, Recording):
        recording = read(recording)
    current = getattr(recording, "_current", None)
    if current is not None and "current" not in options:
        options["current"] = current
    return Result(_korvelin._evaluate(recording._core, options))


def _paths(paths):
    if isinstance(paths, (str, bytes)) or hasattr(paths, "__fspath__"):
        paths = [paths]
    return [_path("paths", path) for path in paths]


def _table_paths(paths):
    """The recordings and folders of a table. One that does not exist raises FileError, as
    read() does: only a file that is there but cannot be evaluated gets a failed row."""
    paths = _paths(paths)
    for path in paths:
        if not os.path.lexists(path):
            raise FileError(errno.ENOENT, f"Cannot open {path}: {os.strerror(errno.ENOENT)}")
    return paths


def _jobs(jobs):
    if isinstance(jobs, bool) or not isinstance(jobs, numbers.Integral) or jobs < 0:
        raise RefusedError(f"jobs: {jobs!r} is not a number of workers, 0 or more")
    return int(jobs)


@_with_keywords(_TABLE_KINDS)
def write_table(path, paths, jobs=0, header=True, **options):
    """Evaluates many recordings (see table_text) and writes their results table to `path`
    whole, as korvelin-batch --table does: CSV, or tab-separated text for a name ending in
    .tsv; without the header row when `header` is false. The table may not replace a
    recording or an output of the run, and its folder must exist (RefusedError). The settings
    record its rows start from goes beside it, into TABLE.settings/, in the same write, so
    that recompute() can check it: keep the two together."""
    checked = _options(options, abf=True)
    _korvelin._write_table(_path("path", path), _table_paths(paths), checked,
                           _jobs(jobs), bool(header))


Recomputed = collections.namedtuple("Recomputed", "identical differences summary")
Recomputed.__doc__ = """What recompute() found: whether every row is identical, one line for
each row that differs (naming the cells, with their control characters written as escapes, as
korvelin-batch prints them), and the summary, "1000 rows: 1000 identical"."""


def recompute(table, base=None, jobs=0):
    """Computes a results table again, as korvelin-batch --recompute does: for each row its
    recording (relative to the table's folder, or under `base`) is checked by its hash, its
    settings record is taken from TABLE.settings/, and its options are run again; every
    result cell is compared as text. Works on tables of korvelin-batch, of write_table and of
    the window's saved results log. Returns a Recomputed; a table that cannot be read, or
    whose rows do not say where they came from, raises FileError."""
    identical, differences, summary = _korvelin._recompute(
        _path("table", table), None if base is None else _path("base", base), _jobs(jobs))
    return Recomputed(identical, differences, summary)


def merge_tables(out, parts):
    """Merges the tables of the parts of one split (made with shard=(K, N), here or by
    korvelin-batch --shard), given in any order, into `out`: byte for byte the table one run
    over all the recordings writes, with its settings folder, as korvelin-batch --merge does.
    Parts of different splits, versions, settings or headers, a part missing or given twice,
    and a recording in two parts raise RefusedError naming the part; nothing is written then."""
    _korvelin._merge_tables(_path("out", out), _paths(parts))


def write_file(path, data):
    """Writes `data` (bytes, or a text in UTF-8) to `path` whole or not at all, through the
    writer of all of Korvelin's outputs: an earlier file of that name keeps its place until
    the new one is complete, keeps its mode, and a link stays a link. FileError says why a
    file could not be written."""
    if not isinstance(data, (bytes, bytearray, memoryview, str)):
        raise TypeError("write_file takes bytes or a text")
    _korvelin._write_file(_path("path", path), bytes(data) if not isinstance(data, str) else data)


@_with_keywords(_TABLE_KINDS)
def table_text(paths, jobs=0, **options):
    """The results table of many recordings as CSV text, header first: what korvelin-batch
    --table writes for the same paths and options.

    `paths` is a recording, a folder, or a list of them; a folder is searched with its
    subfolders for *.cpt in sorted path order. The recordings run on `jobs` workers (0: one
    per core) without holding the interpreter's lock. A recording that fails gets "failed" in
    its status cell and its error in its message cell, and the others go on."""
    checked = _options(options, abf=True)
    return _korvelin._table(_table_paths(paths), checked, _jobs(jobs))


def _value(kind, cell):
    """A cell of the results table as the value its column's type holds: int or float, None
    for an empty number; a text stays a text."""
    if kind == "text":
        return cell
    if cell == "":
        return None
    return int(cell) if kind == "integer" else float(cell)


def _column(kind, cells):
    import pandas as pd
    values = [_value(kind, cell) for cell in cells]
    if kind == "integer":
        return pd.array(values, dtype="Int64")
    if kind == "real":
        return np.array([np.nan if value is None else value for value in values],
                        dtype=np.float64)
    return np.array(values, dtype=object)


@_with_keywords(_TABLE_KINDS)
def table(paths, jobs=0, **options):
    """Evaluates many recordings (see table_text) into a pandas.DataFrame with the columns of
    korvelin-batch's --table, one row per recording in input order.

    Each column's dtype follows its type in the program's column schema, whatever the cells
    hold: whole numbers are "Int64" (an empty cell is <NA>), Reals float64 (an empty cell is
    NaN), texts str objects (an empty cell is "")."""
    import pandas as pd
    rows = list(csv.reader(io.StringIO(table_text(paths, jobs=jobs, **options), newline="")))
    header, body = rows[0], rows[1:]
    columns = {name: _column(_COLUMN_TYPES[name], [row[i] for row in body])
               for i, name in enumerate(header)}
    return pd.DataFrame(columns, columns=header)
