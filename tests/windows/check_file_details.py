#!/usr/bin/env python3
"""The Windows file details of the binaries named: every program (.exe) carries an application
manifest that runs it as invoked, without UI access (and so without virtualization), and names
Windows Vista, 7, 8, 8.1 and 10/11 as supported; every binary carries a version resource whose
US English table names a LegalCopyright. Prints one line per file; exits 1 when one fails.

  check_file_details.py FILE...
  check_file_details.py --programs-in FOLDER   the manifest of every .exe in FOLDER alone"""
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pe_resources.py")
ASSEMBLY = "{urn:schemas-microsoft-com:asm.v1}"
TRUST = "{urn:schemas-microsoft-com:asm.v2}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SUPPORTED = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "10/11",
}


def read(option, path):
    answer = subprocess.run([sys.executable, READER, option, path], capture_output=True, text=True)
    if answer.returncode != 0:
        raise ValueError(answer.stderr.strip() or f"{option} failed")
    return answer.stdout


def manifest_problems(text):
    root = ElementTree.fromstring(text)
    problems = []
    if root.tag != ASSEMBLY + "assembly":
        problems.append(f"the root is {root.tag}, not an asm.v1 assembly")
    levels = root.findall(f"{TRUST}trustInfo/{TRUST}security/{TRUST}requestedPrivileges/{TRUST}requestedExecutionLevel")
    if len(levels) != 1:
        problems.append(f"{len(levels)} requestedExecutionLevel elements, not 1")
    else:
        level = levels[0]
        if level.get("level") != "asInvoker":
            problems.append(f"level {level.get('level')!r}, not 'asInvoker'")
        if level.get("uiAccess") != "false":
            problems.append(f"uiAccess {level.get('uiAccess')!r}, not 'false'")
    ids = [element.get("Id") for element in
           root.findall(f"{COMPATIBILITY}compatibility/{COMPATIBILITY}application/{COMPATIBILITY}supportedOS")]
    if sorted(ids) != sorted(SUPPORTED):
        problems.append(f"supportedOS {ids}, not those of Windows {', '.join(SUPPORTED.values())}")
    return problems


def main(arguments):
    manifests_only = arguments[:1] == ["--programs-in"]
    if manifests_only and len(arguments) == 2:
        paths = sorted(os.path.join(arguments[1], name) for name in os.listdir(arguments[1])
                       if name.lower().endswith(".exe"))
    elif arguments and not manifests_only:
        paths = arguments
    else:
        print("usage: check_file_details.py FILE... | --programs-in FOLDER", file=sys.stderr)
        return 2
    if not paths:
        print("no program to check", file=sys.stderr)
        return 1
    failed = False
    for path in paths:
        name = os.path.basename(path)
        problems = []
        copyright_line = ""
        try:
            if name.lower().endswith(".exe"):
                problems += manifest_problems(read("--manifest", path))
            if not manifests_only:
                strings = dict(line.split("=", 1) for line in read("--version", path).splitlines())
                copyright_line = strings.get("040904B0/LegalCopyright", "")
                if not copyright_line.startswith("Copyright (C) "):
                    problems.append(f"LegalCopyright {copyright_line!r}")
        except (ValueError, ElementTree.ParseError) as error:
            problems.append(str(error))
        if problems:
            failed = True
            print(f"{name}: " + "; ".join(problems), file=sys.stderr)
        else:
            found = (["manifest asInvoker, Vista to 11"] if name.lower().endswith(".exe") else []) + \
                ([copyright_line] if copyright_line else [])
            print(f"{name}: {'; '.join(found)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
