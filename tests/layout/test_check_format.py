"""The format check on a small git checkout."""

import os
import shutil
import subprocess
import sys

import pytest

CHECK = os.path.join(os.environ["KORVELIN_SOURCE"], "scripts", "check_format.py")


def Run(root, **environment):
    return subprocess.run([sys.executable, CHECK, str(root)], capture_output=True, text=True,
                          env={**os.environ, **environment})


@pytest.mark.skipif(shutil.which("clang-format") is None, reason="clang-format is not installed")
def test_names_the_tracked_files_that_are_not_formatted(tmp_path):
    (tmp_path / ".clang-format").write_text("BasedOnStyle: LLVM\n")
    (tmp_path / "src").mkdir()
    (tmp_path / "src/good.cpp").write_text("int Good() { return 1; }\n")
    (tmp_path / "src/bad.h").write_text("int  Bad( ) {return 2;}\n")
    (tmp_path / "src/untracked.cpp").write_text("int  Untracked( ) {return 3;}\n")
    subprocess.run(["git", "init", "-q", str(tmp_path)], check=True)
    subprocess.run(["git", "-C", str(tmp_path), "add", ".clang-format", "src/good.cpp",
                    "src/bad.h"], check=True)

    run = Run(tmp_path)
    assert run.returncode == 1, run.stdout + run.stderr
    assert run.stdout.splitlines()[0] == "src/bad.h: not formatted"
    assert "1 of 2 C++ files are not formatted" in run.stdout

    (tmp_path / "src/bad.h").write_text("int Bad() { return 2; }\n")
    run = Run(tmp_path)
    assert run.returncode == 0, run.stdout + run.stderr


def test_skips_without_clang_format_or_outside_git(tmp_path):
    without = Run(tmp_path, PATH=str(tmp_path), CLANG_FORMAT="")
    assert (without.returncode, without.stdout) == (
        77, "SKIPPED: clang-format is not installed (Debian: apt install clang-format)\n")
    if shutil.which("clang-format"):
        outside = Run(tmp_path)
        assert outside.returncode == 77
        assert outside.stdout.startswith("SKIPPED: ") and "not a git checkout" in outside.stdout
