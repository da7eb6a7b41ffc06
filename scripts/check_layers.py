#!/usr/bin/python3
"""Checks that the rooms of the source tree include each other as the house is planned.

A room is each folder directly under src/, each folder under tools/, and python/. Every
#include line of a room's C++ files is read: "ROOM/file.h" names another room, a path that
exists beside the including file stays in its own room (or names the room it leads into), and
anything else is outside the project. Reported, with the file and line of each include:
  - every cycle between rooms;
  - every Qt header included in a core room;
  - every include of a room that the including room may not use (the table below);
  - every room that the table does not know, so that a new room is placed on purpose.

The allowed uses are a table here rather than taken from the CMake link lines: the link lines
are public and transitive, so they let a room see far more than it should name itself (the
build already refuses an include of a room that is not linked at all). The table says which
rooms each room may name directly, and keeps saying it when a link line is widened by mistake.

usage: check_layers.py [--map] [PROJECT_ROOT]
  --map  also print each room with its lines of code, the rooms it includes and may include
"""

import os
import re
import sys

# The rooms that include no Qt header.
CORE = {"numeric", "units", "output", "document", "files", "evaluation", "interaction", "results",
        "run"}

# Any room under src/: the application sits on top of all of them.
EVERY_SRC_ROOM = "every room of src/"

# Which rooms each room may include, lowest floor first. `files` may use `evaluation` only for
# the results it holds until they have a room of their own.
MAY_USE = {
    "numeric": [],
    "output": [],
    "resources": [],
    "units": ["numeric"],
    "document": ["numeric", "units", "output"],
    "evaluation": ["document", "units", "numeric"],
    "interaction": ["evaluation", "document", "units", "numeric"],
    # evaluation for its exact kernels alone (the 40-bit store of the ABF samples).
    "files": ["evaluation", "document", "units", "numeric", "output"],
    "results": ["interaction", "files", "evaluation", "document", "units", "numeric", "output"],
    "run": ["results", "files", "interaction", "evaluation", "document", "units", "numeric",
            "output"],
    "graphics": ["document"],
    "widgets": ["graphics", "resources", "document"],
    "printer": ["graphics", "output"],
    "input": ["graphics"],
    "plot": ["interaction", "graphics", "document", "units", "numeric"],
    "print": ["printer", "widgets", "graphics", "resources", "document", "units", "numeric",
              "output"],
    "dialogs": ["widgets", "graphics", "resources", "document", "units", "numeric"],
    "app": [EVERY_SRC_ROOM],
    "tools/batch": ["run", "results", "files", "evaluation", "document", "units", "numeric",
                    "output", "plot", "print", "graphics"],
    "tools/make_cpt": ["results", "files", "document", "units", "numeric", "output"],
    "tools/help_pictures": [EVERY_SRC_ROOM],
    "python": ["run", "results", "files", "evaluation", "document", "units", "numeric", "output"],
}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".cxx", ".h.in", ".cpp.in")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# <QString>, <QtCore/qstring.h>; Qt's lower-case names alone (<qstring.h>) are left out, as
# they cannot be told from other headers that begin with q.
QT_HEADER = re.compile(r"^(Qt[A-Za-z]*/.*|Q[A-Z][A-Za-z0-9]*)$")


class Include:
    def __init__(self, file, line, text, room):
        self.file, self.line, self.text, self.room = file, line, text, room

    def where(self):
        return f"{self.file}:{self.line}"


def FindRooms(root):
    """Maps each room's name to its folder, relative to root."""
    rooms = {}
    for top in ("src", "tools"):
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for name in sorted(os.listdir(base)):
            if os.path.isdir(os.path.join(base, name)) and not name.startswith("."):
                rooms[name if top == "src" else f"{top}/{name}"] = f"{top}/{name}"
    if os.path.isdir(os.path.join(root, "python")):
        rooms["python"] = "python"
    return rooms


def RoomOfPath(path, rooms):
    """The room whose folder holds path (relative to root), or None."""
    for room, folder in rooms.items():
        if path == folder or path.startswith(folder + "/"):
            return room
    return None


def SourceFiles(root, folder):
    for directory, subfolders, names in os.walk(os.path.join(root, folder)):
        subfolders[:] = sorted(d for d in subfolders if not d.startswith("."))
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(directory, name), root)


def ReadIncludes(root, file, rooms):
    """Each #include of file, with the room it names (None for one outside the project)."""
    includes = []
    with open(os.path.join(root, file), encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, start=1):
            match = INCLUDE_LINE.match(line)
            if not match:
                continue
            name = match.group(2).strip()
            beside = os.path.normpath(os.path.join(os.path.dirname(file), name))
            if match.group(1) == '"' and os.path.isfile(os.path.join(root, beside)):
                room = RoomOfPath(beside, rooms)
            else:
                first = name.split("/")[0] if "/" in name else None
                room = first if first in rooms else None
            includes.append(Include(file, number, name, room))
    return includes


def Allowed(room, rooms):
    allowed = set()
    for use in MAY_USE.get(room, []):
        if use == EVERY_SRC_ROOM:
            allowed |= {other for other, folder in rooms.items() if folder.startswith("src/")}
        else:
            allowed.add(use)
    allowed.discard(room)
    return allowed


def Cycles(edges):
    """The strongly connected groups of more than one room, each as one cycle through it."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def Visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(edges.get(node, ())):
            if target not in index:
                Visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            group = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.add(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(group)

    for node in sorted(edges):
        if node not in index:
            Visit(node)
    return [CycleThrough(group, edges) for group in groups]


def CycleThrough(group, edges):
    """A shortest way from the group's first room back to itself, inside the group."""
    start = min(group)
    came_from = {start: None}
    frontier = [start]
    while frontier:
        following = []
        for node in frontier:
            for target in sorted(edges.get(node, ())):
                if target not in group:
                    continue
                if target == start:
                    path = [node]
                    while came_from[path[-1]] is not None:
                        path.append(came_from[path[-1]])
                    return list(reversed(path)) + [start]
                if target not in came_from:
                    came_from[target] = node
                    following.append(target)
        frontier = following
    return [start, start]


def Check(root):
    """The findings, one line each, and what each room includes."""
    rooms = FindRooms(root)
    findings = []
    uses = {room: {} for room in rooms}
    lines = {room: 0 for room in rooms}
    for room in rooms:
        if room not in MAY_USE:
            findings.append(f"{rooms[room]}: the room {room} is not in the table of allowed uses "
                            "(scripts/check_layers.py)")
        allowed = Allowed(room, rooms)
        for file in SourceFiles(root, rooms[room]):
            with open(os.path.join(root, file), encoding="utf-8", errors="replace") as text:
                lines[room] += sum(1 for _ in text)
            for include in ReadIncludes(root, file, rooms):
                if room in CORE and QT_HEADER.match(include.text):
                    findings.append(f"{include.where()}: the core room {room} includes the Qt "
                                    f"header {include.text}")
                if include.room is None or include.room == room:
                    continue
                uses[room].setdefault(include.room, include)
                if room in MAY_USE and include.room not in allowed:
                    findings.append(f"{include.where()}: {room} includes {include.text}, but may "
                                    f"not use {include.room}")
    edges = {room: set(used) for room, used in uses.items()}
    for cycle in Cycles(edges):
        steps = [f"{uses[a][b].where()} ({a} includes {uses[a][b].text})"
                 for a, b in zip(cycle, cycle[1:])]
        findings.append(f"cycle between rooms: {' -> '.join(cycle)}: " + "; ".join(steps))
    declared = {room: Allowed(room, rooms) for room in MAY_USE}
    for cycle in Cycles(declared):
        findings.append(f"scripts/check_layers.py: the table of allowed uses has a cycle: "
                        f"{' -> '.join(cycle)}")
    return findings, rooms, uses, lines


def Floors(rooms):
    """Each room's floor in the table: one above the highest room it may use."""
    floors = {}

    def Floor(room, seen=()):
        if room not in floors:
            below = [Floor(use, seen + (room,)) for use in Allowed(room, rooms)
                     if use in rooms and use not in seen]
            floors[room] = 1 + max(below, default=-1)
        return floors[room]

    for room in rooms:
        Floor(room)
    return floors


def PrintMap(rooms, uses, lines):
    floors = Floors(rooms)
    for room in sorted(rooms, key=lambda r: (floors[r], r)):
        used = ", ".join(sorted(uses[room])) or "nothing"
        allowed = ", ".join(sorted(Allowed(room, rooms))) or "nothing"
        print(f"floor {floors[room]}, {room}: {lines[room]} lines; includes {used}; may include {allowed}")


def main(arguments):
    show_map = "--map" in arguments
    rest = [a for a in arguments if a != "--map"]
    if len(rest) > 1 or any(a.startswith("-") for a in rest):
        print("usage: check_layers.py [--map] [PROJECT_ROOT]", file=sys.stderr)
        return 2
    root = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    if not os.path.isdir(os.path.join(root, "src")):
        print(f"check_layers.py: {root} holds no src/ folder", file=sys.stderr)
        return 2
    findings, rooms, uses, lines = Check(root)
    if show_map:
        PrintMap(rooms, uses, lines)
    for finding in findings:
        print(finding)
    if findings:
        print(f"{len(findings)} finding(s) in {len(rooms)} rooms")
        return 1
    print(f"{len(rooms)} rooms: no cycle, no Qt header in the core, no include of a room not "
          "allowed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
