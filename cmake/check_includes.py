#!/usr/bin/env python3
"""Fails when a source includes a header that its library's links do not reach.

usage: check_includes.py ROOMS SRC_DIR

ROOMS is the file that rehearza_write_rooms writes: one line per target, with its public
links, private links and sources. A source may include the headers of its own target, of the
targets it links, and of what those link publicly, the way C++ sees them. A source of SRC_DIR
that no target holds, or that two targets hold, is an error too, so the map stays whole.

Every form of include is resolved as the compiler resolves it with SRC_DIR on the include path:
"name" first beside the including file (a bare name, a "../" path) and then under SRC_DIR,
<name> under SRC_DIR only. What resolves to no source of a target (a system or library header,
a generated ui_*.h) is not the check's business.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.M)


def read_rooms(path):
    rooms = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            name, public, private, sources = (line.split("\t") + ["", "", ""])[:4]
            room = rooms.setdefault(name, {"public": [], "private": [], "sources": []})
            room["public"] += [x for x in public.split(";") if x]
            room["private"] += [x for x in private.split(";") if x]
            room["sources"] += [x for x in sources.split(";") if x]
    return rooms


def public_closure(rooms, name, seen):
    if name in seen or name not in rooms:
        return
    seen.add(name)
    for link in rooms[name]["public"]:
        public_closure(rooms, link, seen)


def reachable(rooms, name):
    allowed = {name}
    for link in rooms[name]["public"] + rooms[name]["private"]:
        public_closure(rooms, link, allowed)
    return allowed


def resolve(source, quoted, angled, src, owner):
    """The source of a target that an include of `source` names, or None."""
    candidates = [os.path.join(os.path.dirname(source), quoted)] if quoted else []
    candidates.append(os.path.join(src, quoted or angled))
    for candidate in candidates:
        if os.path.isfile(candidate):
            target = os.path.realpath(candidate)
            return target if target in owner else None
    return None


def main():
    rooms_path, src = sys.argv[1], os.path.realpath(sys.argv[2])
    rooms = read_rooms(rooms_path)
    owner, errors = {}, []
    for name, room in rooms.items():
        for source in room["sources"]:
            source = os.path.realpath(source)
            if not source.endswith((".cpp", ".h")):
                continue
            if source in owner and owner[source] != name:
                errors.append(f"{os.path.relpath(source, src)} is in both {owner[source]} and "
                              f"{name}")
            owner[source] = name
    for folder, _, files in os.walk(src):
        for file in files:
            path = os.path.join(folder, file)
            if file.endswith((".cpp", ".h")) and path not in owner:
                errors.append(f"{os.path.relpath(path, src)} is in no library")
    for source, name in sorted(owner.items()):
        allowed = reachable(rooms, name)
        with open(source, encoding="utf-8") as f:
            text = f.read()
        for quoted, angled in INCLUDE.findall(text):
            target = resolve(source, quoted, angled, src, owner)
            if target is None or owner[target] in allowed:
                continue
            written = f'"{quoted}"' if quoted else f"<{angled}>"
            resolved = os.path.relpath(target, src)
            if resolved != (quoted or angled):
                written += f" ({resolved})"
            errors.append(f"{os.path.relpath(source, src)} ({name}) includes {written} "
                          f"of {owner[target]}, which {name} does not link")
    for error in errors:
        print(f"check_includes: {error}", file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
