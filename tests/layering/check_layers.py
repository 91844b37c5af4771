#!/usr/bin/env python3
"""Checks that includes point down only: each folder of src/, tools/ and stand_ins/ includes
files of its own folder and of the folders below it, never of a folder above or beside it.

    check_layers.py [ROOT]

ROOT is the source tree (default: the one this script lies in). Prints each include that breaks
the order as FILE:LINE: #include "X": LAYER includes LAYER above (or beside) it, and exits 1 when
there is one; 0 otherwise. Includes in angle brackets (the public headers, the standard and
outside libraries) and includes that name no file of the tree (generated headers) are not
judged.
"""

import re
import sys
from pathlib import Path

# Bottom up. Folders on one line are peers: none of them includes another.
LAYERS = [
    ["src/platform"],
    ["src/frame"],
    ["src/config_text"],
    ["src/random"],
    ["src/fingerprint"],
    ["src/install_state"],
    # The telemetry library's module interface, shared with that library: public headers only.
    ["src/sibling"],
    ["src/translation"],
    ["src/module"],
    ["tools/common"],
    ["tools/host", "tools/inspect", "stand_ins/event_manager_zorbel", "stand_ins/provo", "stand_ins/vtxProperty"],
]
SCANNED = ("src", "tools", "stand_ins")
# Where a quoted include is looked for after the including file's own folder: the include
# folders the build gives (src/ for the module's layers, tools/common for the tools).
INCLUDE_ROOTS = ("src", "tools/common")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inl"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')

RANK = {folder: rank for rank, peers in enumerate(LAYERS) for folder in peers}


def layer_of(relative):
    """The layer folder holding `relative` (a path inside the tree), or None."""
    best = None
    for folder in RANK:
        if (relative == folder or relative.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def resolve(root, including, name):
    for base in [including.parent] + [root / folder for folder in INCLUDE_ROOTS]:
        candidate = (base / name).resolve()
        if candidate.is_file():
            try:
                return candidate.relative_to(root).as_posix()
            except ValueError:
                return None
    return None


def check(root):
    root = root.resolve()
    problems, unplaced = [], []
    for top in SCANNED:
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            relative = path.relative_to(root).as_posix()
            layer = layer_of(relative)
            if layer is None:
                unplaced.append(relative)
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(root, path, match.group(1))
                target_layer = layer_of(target) if target else None
                if target_layer is None or target_layer == layer or RANK[target_layer] < RANK[layer]:
                    continue
                where = "above" if RANK[target_layer] > RANK[layer] else "beside"
                problems.append(f'{relative}:{number}: #include "{match.group(1)}": {layer} includes '
                                f"{target_layer}, which lies {where} it")
    for relative in unplaced:
        problems.append(f"{relative}: lies in no layer; give its folder a place in the order")
    return problems


def main(argv):
    if len(argv) > 2:
        print("usage: check_layers.py [ROOT]", file=sys.stderr)
        return 2
    root = Path(argv[1]) if len(argv) == 2 else Path(__file__).resolve().parent.parent.parent
    if not all((root / top).is_dir() for top in SCANNED):
        print(f"check_layers.py: {root}: no src/, tools/ and stand_ins/ there", file=sys.stderr)
        return 2
    problems = check(root)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
