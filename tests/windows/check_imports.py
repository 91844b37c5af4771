#!/usr/bin/env python3
"""Lists what each Windows binary imports and fails on an import that Windows XP SP3 lacks.

    check_imports.py [--objdump COMMAND] --allow LIST [--allow LIST]... BINARY...

COMMAND (default i686-w64-mingw32-objdump) is run as "COMMAND -p BINARY". Every imported function
is written to standard output as "BINARY DLL FUNCTION MINIMUM", one a line. Each must be in LIST
(xp_imports.txt beside this script explains its form; several lists are read as one, and the
runtime DLLs of runtime/runtime_dlls.txt are such a list) with a minimum Windows version the oldest
served system has; DLLs of this build are allowed whole, since their own imports are checked
where they are given as BINARY. Exit status: 0 every import is served, 1 some import is not (each
named on standard error with its binary and DLL), 2 the list or a binary could not be read.
"""

import argparse
import re
import subprocess
import sys

# Documented minimum versions, oldest first, up to the oldest system served (XP SP3), and those
# beyond it. A function first documented for Windows Server 2003 is not in XP.
SERVED = ["NT3.1", "95", "NT4", "98", "2000", "XP", "XP-SP1", "XP-SP2", "XP-SP3"]
LATER = ["Server2003", "Vista", "7", "8", "8.1", "10"]
OWN = "own"


class ListError(Exception):
    pass


def read_allow_list(text, name, allowed=None):
    """Maps (dll lowercased, function) to (minimum, source); (dll, "*") allows a whole DLL. Adds
    to `allowed`, the entries of lists read before, when given."""
    allowed = {} if allowed is None else allowed
    previous = None
    for number, raw in enumerate(text.splitlines(), 1):
        # Only whole lines are comments: a source may hold "#", and an import by ordinal is "#N".
        if not raw.strip() or raw.lstrip().startswith("#"):
            continue
        line = raw.rstrip()
        where = f"{name}:{number}"
        if line[0] in " \t":
            # More functions of the entry above: same DLL, minimum and source.
            if previous is None:
                raise ListError(f"{where}: a continuation line needs an entry above it")
            dll, minimum, source = previous
            functions = line.split()
        else:
            fields = line.split(None, 3)
            if len(fields) < 4:
                raise ListError(f"{where}: expected 'DLL FUNCTION MINIMUM SOURCE'")
            dll, function, minimum, source = fields
            dll = dll.lower()
            if minimum not in SERVED and minimum not in LATER and minimum != OWN:
                raise ListError(f"{where}: unknown minimum version '{minimum}'")
            if (minimum == OWN) != (function == "*"):
                raise ListError(f"{where}: '*' and '{OWN}' go together, for DLLs of this build")
            functions = [function]
            previous = (dll, minimum, source)
        for function in functions:
            if (dll, function) in allowed:
                raise ListError(f"{where}: {dll} {function} is listed twice")
            allowed[(dll, function)] = (minimum, source)
    return allowed


def parse_imports(listing):
    """(dll, function) pairs of an "objdump -p" listing; an import by ordinal is "#N"."""
    imports = []
    in_imports = False
    dll = None
    for line in listing.splitlines():
        if line.startswith("The Import Tables"):
            in_imports = True
            continue
        if in_imports and (line.startswith("The ") or line.startswith("PE File")):
            break
        if not in_imports:
            continue
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            dll = named.group(1)
            continue
        entry = re.match(r"^\t([0-9a-fA-F]+)\t\s*(\d+)(?:\s+(\S+))?\s*$", line)
        if entry and dll is not None:
            imports.append((dll, entry.group(3) or f"#{int(entry.group(2))}"))
    return imports


def judge(binary, imports, allowed):
    """Lines for standard output and the problems, one per import not served."""
    listed, problems = [], []
    for dll, function in imports:
        key = dll.lower()
        entry = allowed.get((key, function)) or allowed.get((key, "*"))
        if entry is None:
            problems.append(f"{binary}: {dll}!{function} is not in the allow list")
            listed.append(f"{binary} {dll} {function} ?")
            continue
        minimum, source = entry
        listed.append(f"{binary} {dll} {function} {minimum}")
        if minimum in LATER:
            problems.append(f"{binary}: {dll}!{function} needs Windows {minimum} ({source})")
    return listed, problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", default="i686-w64-mingw32-objdump")
    parser.add_argument("--allow", required=True, action="append")
    parser.add_argument("binaries", nargs="+")
    arguments = parser.parse_args(argv)

    allowed = {}
    for name in arguments.allow:
        try:
            with open(name, encoding="utf-8") as file:
                read_allow_list(file.read(), name, allowed)
        except (OSError, UnicodeDecodeError) as error:
            print(f"check_imports: cannot read {name}: {error}", file=sys.stderr)
            return 2
        except ListError as error:
            print(f"check_imports: {error}", file=sys.stderr)
            return 2

    problems = []
    for binary in arguments.binaries:
        try:
            run = subprocess.run(arguments.objdump.split() + ["-p", binary], capture_output=True,
                                 text=True, check=False)
        except OSError as error:
            print(f"check_imports: cannot run {arguments.objdump}: {error}", file=sys.stderr)
            return 2
        if run.returncode != 0 or "file format pei-" not in run.stdout:
            detail = run.stderr.strip() or "no PE listing"
            print(f"check_imports: cannot list the imports of {binary}: {detail}", file=sys.stderr)
            return 2
        listed, found = judge(binary, parse_imports(run.stdout), allowed)
        for line in listed:
            print(line)
        problems += found
    try:
        sys.stdout.flush()
    except OSError as error:
        print(f"check_imports: cannot write the list: {error}", file=sys.stderr)
        return 2
    for problem in problems:
        print(f"check_imports: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
