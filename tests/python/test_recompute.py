"""kv.recompute: a table written from Python, or by korvelin-batch, computed again; what the
option finds, the function finds."""
import os
import shutil

import pytest

import korvelin as kv
from conftest import EXAMPLE, VECTORS, batch

OPTIONS = dict(resistance="1 G", evaluate=150, average=(200, 400))


def test_a_table_written_from_python_is_identical_again_and_the_option_agrees(scratch):
    kv.write_table(scratch / "t.csv", VECTORS, **OPTIONS)
    settings = list((scratch / "t.settings").iterdir())
    assert len(settings) == 1 and settings[0].suffix == ".ini"
    found = kv.recompute(scratch / "t.csv", jobs=2)
    count = len(kv.table(VECTORS, **OPTIONS))
    assert found == kv.Recomputed(True, [], f"{count} rows: {count} identical")
    run = batch("--recompute", scratch / "t.csv")
    assert run.returncode == 0 and run.stdout.decode() == found.summary + "\n"


def test_recordings_of_any_name_are_found_again(scratch):
    folder = scratch / "rec"
    folder.mkdir()
    for name in (b"M\xe4rz.cpt", b"a\tb.cpt", b"back\\x41.cpt", b"=x.cpt"):
        shutil.copy(EXAMPLE, os.path.join(bytes(folder), name))
    kv.write_table(scratch / "t.csv", folder, **OPTIONS)
    cells = (scratch / "t.csv").read_bytes()
    assert b"M\\xE4rz.cpt" in cells and b"back\\x5Cx41.cpt" in cells
    assert kv.recompute(scratch / "t.csv") == kv.Recomputed(True, [], "4 rows: 4 identical")


def test_a_changed_recording_and_a_cell_edited_by_hand_are_named(scratch):
    shutil.copy(EXAMPLE, scratch / "a.cpt")
    shutil.copy(VECTORS / "large_600.cpt", scratch / "b.cpt")
    assert batch("--evaluate", "150", "--table", "t.csv", "a.cpt", "b.cpt",
                 cwd=scratch).returncode == 0
    data = bytearray((scratch / "b.cpt").read_bytes())
    data[100] ^= 1
    (scratch / "b.cpt").write_bytes(bytes(data))
    text = (scratch / "t.csv").read_text()
    (scratch / "t.csv").write_text(text.replace(",ok,3000,", ",edited,3000,", 1))
    found = kv.recompute(scratch / "t.csv")
    assert not found.identical
    assert found.differences == [
        'row 1 (a.cpt): cells differ: status is "edited" in the table, "ok" now',
        "row 2 (b.cpt): recording changed"]
    assert found.summary == "2 rows: 0 identical, 2 differ"
    run = batch("--recompute", "t.csv", cwd=scratch)
    assert run.returncode == 1
    assert run.stdout.decode().splitlines() == found.differences + [found.summary]


def test_a_table_that_cannot_be_checked_raises_file_error(scratch):
    with pytest.raises(kv.FileError, match="Cannot read"):
        kv.recompute(scratch / "missing.csv")
    (scratch / "old.csv").write_text("file,status\r\na.cpt,ok\r\n")
    with pytest.raises(kv.FileError, match="has no column recording_sha256"):
        kv.recompute(scratch / "old.csv")


def test_write_table_replaces_a_link_planted_at_its_settings_record(scratch, tmp_path_factory):
    kv.write_table(scratch / "first.csv", [EXAMPLE])
    (record,) = (scratch / "first.settings").iterdir()
    victim = tmp_path_factory.mktemp("outside") / "victim"
    victim.write_text("precious")
    (scratch / "t.settings").mkdir()
    (scratch / "t.settings" / record.name).symlink_to(victim)
    kv.write_table(scratch / "t.csv", [EXAMPLE])
    assert victim.read_text() == "precious"
    planted = scratch / "t.settings" / record.name
    assert not planted.is_symlink() and planted.read_bytes() == record.read_bytes()


def test_parts_written_with_shard_merge_into_korvelin_batch_s_table(scratch):
    batch("--resistance", "1 G", "--evaluate", "150", "--average", "200", "400",
          "--table", scratch / "whole.csv", VECTORS)
    parts = [scratch / f"p{k}.csv" for k in (1, 2, 3)]
    for k, part in enumerate(parts, 1):
        kv.write_table(part, VECTORS, shard=(k, 3), **OPTIONS)
    # A part made by korvelin-batch stands for the same part made here.
    run = batch("--resistance", "1 G", "--evaluate", "150", "--average", "200", "400",
                "--shard", "2/3", "--table", scratch / "b2.csv", VECTORS)
    assert run.returncode in (0, 1), run.stderr
    assert (scratch / "b2.csv").read_bytes() == parts[1].read_bytes()
    kv.merge_tables(scratch / "m.csv", reversed(parts))
    assert (scratch / "m.csv").read_bytes() == (scratch / "whole.csv").read_bytes()
    assert kv.recompute(scratch / "m.csv").identical
    assert "".join(kv.table(VECTORS, shard=(1, 3), **OPTIONS)["file"]) in \
        "".join(kv.table(VECTORS, **OPTIONS)["file"])
    with pytest.raises(kv.RefusedError, match="Part 2 of 3 is missing"):
        kv.merge_tables(scratch / "n.csv", [parts[0], parts[2]])
    assert not (scratch / "n.csv").exists()
    for wrong in ((0, 3), (4, 3), 3, "1/3"):
        with pytest.raises(kv.RefusedError, match="shard"):
            kv.write_table(scratch / "x.csv", VECTORS, shard=wrong)
    with pytest.raises(TypeError, match="shard chooses the recordings of a table"):
        kv.evaluate(EXAMPLE, shard=(1, 2))
