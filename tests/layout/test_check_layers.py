"""The layer check on small trees, each with one kind of fault."""

import os
import subprocess
import sys

import pytest

CHECK = os.path.join(os.environ["KORVELIN_SOURCE"], "scripts", "check_layers.py")

# Every room the cases use, each with one header, so that an include between them resolves.
BASE = {
    "src/numeric/real.h": "#pragma once\n#include <numeric>\n",
    "src/units/units.h": '#pragma once\n#include "numeric/real.h"\n',
    "src/document/document.h": '#pragma once\n#include "units/units.h"\n#include "document/sibling.h"\n',
    "src/document/sibling.h": "#pragma once\n",
    "src/files/experiment_file.h": '#pragma once\n#include "document/document.h"\n',
    "src/graphics/canvas.h": "#pragma once\n#include <QPainter>\n#include <QtCore/QString>\n",
    "tools/make_cpt/convert.h": '#pragma once\n#include "files/experiment_file.h"\n#include "convert_parts.h"\n',
    "tools/make_cpt/convert_parts.h": "#pragma once\n",
    "python/module.cpp": '#include "python/module_parts.h"\n#include "files/experiment_file.h"\n',
    "python/module_parts.h": "#pragma once\n",
}

CASES = {
    "clean tree": ({}, []),
    "upward include": (
        {"src/numeric/text.cpp": '#include "numeric/real.h"\n#include "graphics/canvas.h"\n'},
        ["src/numeric/text.cpp:2: numeric includes graphics/canvas.h, but may not use graphics"]),
    "way up by a relative path": (
        {"src/units/parse.cpp": '#include "../graphics/canvas.h"\n'},
        ["src/units/parse.cpp:1: units includes ../graphics/canvas.h, but may not use graphics"]),
    "cycle": (
        {"src/document/settings.cpp": '\n#include "files/experiment_file.h"\n'},
        ["cycle between rooms: document -> files -> document: "
         "src/document/settings.cpp:2 (document includes files/experiment_file.h); "
         "src/files/experiment_file.h:2 (files includes document/document.h)",
         "src/document/settings.cpp:2: document includes files/experiment_file.h, but may not use files"]),
    "Qt in a core room": (
        {"src/units/axis.cpp": "#include <QString>\n  #  include <QtGui/QColor>\n#include <quadmath.h>\n"},
        ["src/units/axis.cpp:1: the core room units includes the Qt header QString",
         "src/units/axis.cpp:2: the core room units includes the Qt header QtGui/QColor"]),
    "a new room found by its folder": (
        {"src/interaction/picking.cpp": '#include "document/document.h"\n#include "graphics/canvas.h"\n'},
        ["src/interaction/picking.cpp:2: interaction includes graphics/canvas.h, but may not use graphics"]),
    "a room the table does not know": (
        {"src/kitchen/sink.h": '#pragma once\n#include "numeric/real.h"\n'},
        ["src/kitchen: the room kitchen is not in the table of allowed uses "
         "(scripts/check_layers.py)"]),
    "a tool including a room above it": (
        {"src/plot/plot.h": "#pragma once\n",
         "tools/make_cpt/main.cpp": '#include "convert.h"\n#include "plot/plot.h"\n'},
        ["tools/make_cpt/main.cpp:2: tools/make_cpt includes plot/plot.h, but may not use plot"]),
}


def MakeTree(root, files):
    for path, text in {**BASE, **files}.items():
        full = root / path
        full.parent.mkdir(parents=True, exist_ok=True)
        full.write_text(text)


@pytest.mark.parametrize("name", CASES)
def test_finds_each_fault_with_its_place(tmp_path, name):
    files, expected = CASES[name]
    MakeTree(tmp_path, files)
    run = subprocess.run([sys.executable, CHECK, str(tmp_path)], capture_output=True, text=True)
    findings = run.stdout.splitlines()[:-1]
    assert sorted(findings) == sorted(expected), run.stdout
    assert run.returncode == (1 if expected else 0), run.stdout + run.stderr


def test_map_gives_each_room_its_floor_lines_and_uses(tmp_path):
    MakeTree(tmp_path, {})
    run = subprocess.run([sys.executable, CHECK, "--map", str(tmp_path)], capture_output=True,
                         text=True, check=True)
    assert "floor 0, numeric: 2 lines; includes nothing; may include nothing" in run.stdout
    assert "floor 2, document: 4 lines; includes units; may include numeric, output, units" in run.stdout
