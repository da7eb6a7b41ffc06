#!/usr/bin/python3
"""Checks that every C++ file git tracks is formatted as .clang-format says.

Runs clang-format --dry-run --Werror over the tracked *.h and *.cpp files and names each file
it would change; `clang-format -i FILE` formats one. Says SKIPPED (and exits 77) where
clang-format is not installed or the tree is not a git checkout.

usage: check_format.py [PROJECT_ROOT]
"""

import os
import re
import shutil
import subprocess
import sys

SKIPPED = 77
SUFFIXES = ("*.h", "*.hpp", "*.cpp", "*.cc", "*.cxx")
VIOLATION = re.compile(r"^(.+?):\d+:\d+: (?:error|warning): ")
FILES_AT_ONCE = 100


def ClangFormat():
    for name in (os.environ.get("CLANG_FORMAT"), "clang-format", "clang-format-14"):
        if name and shutil.which(name):
            return shutil.which(name)
    return None


def TrackedFiles(root):
    listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "--", *SUFFIXES],
                            capture_output=True)
    if listed.returncode != 0:
        return None
    names = [n for n in listed.stdout.decode("utf-8", "surrogateescape").split("\0") if n]
    return [n for n in names if os.path.isfile(os.path.join(root, n))]


def UnformattedFiles(clang_format, root, files):
    unformatted = set()
    for start in range(0, len(files), FILES_AT_ONCE):
        part = files[start:start + FILES_AT_ONCE]
        run = subprocess.run([clang_format, "--dry-run", "--Werror", *part], cwd=root,
                             capture_output=True, text=True, errors="replace")
        named = {m.group(1) for m in map(VIOLATION.match, run.stderr.splitlines()) if m}
        if run.returncode != 0 and not named:
            raise RuntimeError(run.stderr.strip() or f"clang-format exited {run.returncode}")
        unformatted |= named
    return sorted(unformatted)


def main(arguments):
    if len(arguments) > 1:
        print("usage: check_format.py [PROJECT_ROOT]", file=sys.stderr)
        return 2
    root = arguments[0] if arguments else os.path.join(os.path.dirname(__file__), "..")
    clang_format = ClangFormat()
    if clang_format is None:
        print("SKIPPED: clang-format is not installed (Debian: apt install clang-format)")
        return SKIPPED
    files = TrackedFiles(root)
    if files is None:
        print(f"SKIPPED: {root} is not a git checkout, so which files are tracked is not known")
        return SKIPPED
    try:
        unformatted = UnformattedFiles(clang_format, root, files)
    except (OSError, RuntimeError) as error:
        print(f"check_format.py: {error}", file=sys.stderr)
        return 2
    for name in unformatted:
        print(f"{name}: not formatted")
    if unformatted:
        print(f"{len(unformatted)} of {len(files)} C++ files are not formatted as .clang-format "
              "says (clang-format -i FILE formats one)")
        return 1
    print(f"{len(files)} C++ files formatted as .clang-format says")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
