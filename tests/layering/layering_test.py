#!/usr/bin/env python3
"""The layering check on small fixture trees: a clean tree passes, each kind of wrong include
fails with the file, the line, the include and both layers."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parent / "check_layers.py"


def run(files):
    """Writes `files` (path: text) into a fresh tree and runs the check on it."""
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        for top in ("src", "tools", "stand_ins"):
            (root / top).mkdir()
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text, encoding="utf-8")
        done = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)
        return done.returncode, done.stderr


BASE = {
    "src/platform/ports.h": "#pragma once\n#include <cstdint>\n",
    "src/frame/errors.h": '#pragma once\n#include "platform/ports.h"\n',
    "src/fingerprint/md5.h": '#pragma once\n#include "frame/errors.h"\n#include "md5_steps.h"\n',
    "src/fingerprint/md5_steps.h": "#pragma once\n",
    "src/module/exports.cpp": '#include "fingerprint/md5.h"\n#include "gamification_version.h"\n#include <gamification/module.h>\n',
    "tools/common/option_parser.h": '#pragma once\n#include "platform/ports.h"\n',
    "tools/host/main.cpp": '#include "option_parser.h"\n#include "frame/errors.h"\n',
}


class LayeringCheck(unittest.TestCase):
    def test_a_tree_whose_includes_point_down_passes(self):
        status, messages = run(BASE)
        self.assertEqual((status, messages), (0, ""))

    def test_each_wrong_include_is_named_with_its_place_and_layers(self):
        cases = [
            ("an upward include from the platform", "src/platform/ports.h",
             '#pragma once\n#include <cstdint>\n#include "frame/errors.h"\n',
             'src/platform/ports.h:3: #include "frame/errors.h": src/platform includes src/frame, which lies above it'),
            ("a subsystem including the module", "src/fingerprint/md5_steps.h",
             '#pragma once\n#include "module/exports.cpp"\n',
             'src/fingerprint/md5_steps.h:2: #include "module/exports.cpp": src/fingerprint includes src/module, '
             "which lies above it"),
            ("the shared tool code including a tool, by its own include folder", "tools/common/option_parser.h",
             '#pragma once\n#include "../host/main.cpp"\n',
             'tools/common/option_parser.h:2: #include "../host/main.cpp": tools/common includes tools/host, '
             "which lies above it"),
            ("one tool including another", "tools/inspect/main.cpp", '#include "../host/main.cpp"\n',
             'tools/inspect/main.cpp:1: #include "../host/main.cpp": tools/inspect includes tools/host, '
             "which lies beside it"),
            ("a folder of no layer", "src/newfolder/thing.h", "#pragma once\n",
             "src/newfolder/thing.h: lies in no layer; give its folder a place in the order"),
        ]
        for why, name, text, message in cases:
            with self.subTest(why):
                status, messages = run({**BASE, name: text})
                self.assertEqual(status, 1)
                self.assertEqual(messages.splitlines(), [message])

    def test_a_folder_without_the_tree_is_a_usage_error(self):
        with tempfile.TemporaryDirectory() as folder:
            done = subprocess.run([sys.executable, str(CHECK), folder], capture_output=True, text=True)
        self.assertEqual(done.returncode, 2)
        self.assertIn("no src/, tools/ and stand_ins/ there", done.stderr)


if __name__ == "__main__":
    unittest.main()
