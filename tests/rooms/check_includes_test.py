#!/usr/bin/env python3
"""The include check on small trees of its own: which includes it lets through and which fail."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(__file__), "..", "..", "cmake", "check_includes.py")


def check(files, rooms):
    """Writes `files` (path -> text) under a fresh src/ and runs the check with `rooms`
    (name -> (public links, private links, sources)); its exit code and errors."""
    with tempfile.TemporaryDirectory() as root:
        src = os.path.join(root, "src")
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(src, path)), exist_ok=True)
            with open(os.path.join(src, path), "w", encoding="utf-8") as f:
                f.write(text)
        lines = [f"{name}\t{';'.join(public)}\t{';'.join(private)}\t"
                 f"{';'.join(os.path.join(src, s) for s in sources)}"
                 for name, (public, private, sources) in rooms.items()]
        with open(os.path.join(root, "rooms.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        run = subprocess.run([sys.executable, CHECK, os.path.join(root, "rooms.txt"), src],
                             capture_output=True, text=True)
        return run.returncode, run.stderr


# Three rooms stacked: top links middle, middle links low.
FILES = {
    "low/low.h": "#pragma once\n",
    "middle/middle.h": '#pragma once\n#include "low/low.h"\n',
    "top/top.cpp": '#include "middle/middle.h"\n',
}


def stacked(middle_links_low_publicly, extra_top_include=None, low_includes_top=False):
    files = dict(FILES)
    if extra_top_include:
        files["top/top.cpp"] += f'#include "{extra_top_include}"\n'
    if low_includes_top:
        files["low/low.h"] += '#include "top/top.h"\n'
        files["top/top.h"] = "#pragma once\n"
    low_link = (["rz_low"], []) if middle_links_low_publicly else ([], ["rz_low"])
    rooms = {
        "rz_low": ([], [], ["low/low.h"]),
        "rz_middle": (low_link[0], low_link[1], ["middle/middle.h"]),
        "rz_top": ([], ["rz_middle"], ["top/top.cpp"] + (["top/top.h"] if low_includes_top else [])),
    }
    return check(files, rooms)


class IncludeCheck(unittest.TestCase):
    def test_includes_along_the_links_pass(self):
        self.assertEqual(stacked(False)[0], 0)

    def test_what_a_link_exposes_publicly_reaches_above_it(self):
        self.assertEqual(stacked(True, extra_top_include="low/low.h")[0], 0)

    def test_a_private_link_does_not_reach_above_it(self):
        code, errors = stacked(False, extra_top_include="low/low.h")
        self.assertEqual(code, 1)
        self.assertIn("top/top.cpp (rz_top) includes low/low.h of rz_low", errors)

    def test_an_include_against_the_links_fails(self):
        code, errors = stacked(True, low_includes_top=True)
        self.assertEqual(code, 1)
        self.assertIn("low/low.h (rz_low) includes top/top.h of rz_top", errors)

    def test_a_source_in_no_library_fails(self):
        code, errors = check({"a/a.cpp": "", "a/stray.cpp": ""}, {"rz_a": ([], [], ["a/a.cpp"])})
        self.assertEqual(code, 1)
        self.assertIn("a/stray.cpp is in no library", errors)


if __name__ == "__main__":
    unittest.main()
