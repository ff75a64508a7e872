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
        self.assertIn('top/top.cpp (rz_top) includes "low/low.h" of rz_low', errors)

    def test_an_include_against_the_links_fails(self):
        code, errors = stacked(True, low_includes_top=True)
        self.assertEqual(code, 1)
        self.assertIn('low/low.h (rz_low) includes "top/top.h" of rz_top', errors)

    def test_a_source_in_no_library_fails(self):
        code, errors = check({"a/a.cpp": "", "a/stray.cpp": ""}, {"rz_a": ([], [], ["a/a.cpp"])})
        self.assertEqual(code, 1)
        self.assertIn("a/stray.cpp is in no library", errors)

    def test_a_file_in_two_libraries_fails(self):
        code, errors = check({"a/a.cpp": "", "a/shared.h": "#pragma once\n"},
                             {"rz_a": ([], [], ["a/a.cpp", "a/shared.h"]),
                              "rz_b": ([], [], ["a/shared.h"])})
        self.assertEqual(code, 1)
        self.assertRegex(errors,
                         r"check_includes: a/shared\.h is in both rz_(a and rz_b|b and rz_a)")


# One folder holding two libraries that do not link each other, as src/record/ holds the
# recorder and the recording file: rz_near's near/near.cpp, rz_apart's near/apart.h and
# other/apart_too.h, and rz_base's base/base.h, which rz_near links.
def one_folder(include):
    files = {
        "near/near.cpp": f"#include <vector>\n#include \"ui_generated.h\"\n{include}\n",
        "near/apart.h": "#pragma once\n",
        "other/apart_too.h": "#pragma once\n",
        "base/base.h": "#pragma once\n",
    }
    rooms = {
        "rz_near": ([], ["rz_base"], ["near/near.cpp"]),
        "rz_apart": ([], [], ["near/apart.h", "other/apart_too.h"]),
        "rz_base": ([], [], ["base/base.h"]),
    }
    return check(files, rooms)


class EveryFormOfInclude(unittest.TestCase):
    def test_a_wrong_include_fails_in_every_form(self):
        cases = [
            ('#include "near/apart.h"', '"near/apart.h" of rz_apart'),
            ("#include <near/apart.h>", "<near/apart.h> of rz_apart"),
            ('#include "apart.h"', '"apart.h" (near/apart.h) of rz_apart'),
            ('#include "../other/apart_too.h"',
             '"../other/apart_too.h" (other/apart_too.h) of rz_apart'),
            ('#include "./apart.h"', '"./apart.h" (near/apart.h) of rz_apart'),
            ('#include"apart.h"', '"apart.h" (near/apart.h) of rz_apart'),
            ('#  include <other/apart_too.h>', "<other/apart_too.h> of rz_apart"),
        ]
        for include, named in cases:
            with self.subTest(include=include):
                code, errors = one_folder(include)
                self.assertEqual(code, 1)
                self.assertIn(f"near/near.cpp (rz_near) includes {named}, which rz_near does not "
                              "link", errors)

    def test_a_right_include_passes_in_every_form(self):
        for include in ['#include "base/base.h"', "#include <base/base.h>",
                        '#include "../base/base.h"', '#include <QObject>',
                        '#include "apart_missing.h"']:
            with self.subTest(include=include):
                self.assertEqual(one_folder(include), (0, ""))

    def test_an_angle_include_is_not_looked_up_beside_the_file(self):
        # <apart.h> names src/apart.h, which is no project header, not near/apart.h.
        self.assertEqual(one_folder("#include <apart.h>"), (0, ""))


if __name__ == "__main__":
    unittest.main()
