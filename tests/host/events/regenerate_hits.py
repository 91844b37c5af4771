#!/usr/bin/env python3
"""Writes the analytics hits of the host tests' expected files from a table of what each test
machine puts in a hit.

The hits in these files are the expectations of the host tests; they are never produced by the
host or the module. When a hit parameter is added, changed or reordered, change the tables below,
run this script and review the difference (git diff) before committing:

    tests/host/events/regenerate_hits.py            # rewrites the files
    tests/host/events/regenerate_hits.py --check    # exits 1 when a file differs (a test runs this)

Of each hit only the event's own parameters (ea, cd13, cd14) are kept from the file; everything
else comes from the tables, in ORDER.
"""

import pathlib
import re
import sys

# Every parameter of a hit, in the order the analytics translator writes them.
ORDER = ["v", "tid", "cid", "uid", "dh", "ul", "t", "ec", "ea", "an", "av", "aiid", "cd13", "cd14"]
# What the event decides; present or not as the event has them.
EVENT_PARAMETERS = {"ea", "cd13", "cd14"}
# The same in every hit.
FIXED = {"v": "1", "dh": "windows.client.vantor", "t": "event", "ec": "gamification"}
# The host's default tracking id.
HOST_TRACKING_ID = "UA-12345678-1"

# tests/host/machines/installation: no fingerprint input, French from its settings store.
INSTALLATION = {
    "tid": HOST_TRACKING_ID,
    "cid": "0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0",
    "uid": "0" * 64,
    "ul": "fr-FR",
    "an": "Pro",
    "av": "10.4.1",
    "aiid": "host%20test",
}
# The same machine with the module alone in a folder: without the settings library the
# language is en-US.
INSTALLATION_WITHOUT_SETTINGS_LIBRARY = dict(INSTALLATION, ul="en-US")
# examples/machine: its disk and firmware fingerprint, German, the free edition.
EXAMPLE_MACHINE = {
    "tid": HOST_TRACKING_ID,
    "cid": "9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d",
    "uid": "CD5B7FFC9EDA3CBCB0BC303B5162303368AD8FCB7669304F9C273FCEA6FCE822",
    "ul": "de-DE",
    "an": "Free",
    "av": "10.3.2700",
    "aiid": "example",
}

# Each expected file with hits, and the machine its test runs on.
FILES = {
    "telemetry.expected.jsonl": INSTALLATION,
    "malformed.expected.jsonl": INSTALLATION,
    "untranslatable_first.create_event_throws.expected.jsonl": INSTALLATION,
    "untranslatable_first.no_library.expected.jsonl": INSTALLATION_WITHOUT_SETTINGS_LIBRARY,
    "example_events.hits.expected.txt": EXAMPLE_MACHINE,
}

HIT_IN_JSON = re.compile(r'"hit":"(v=1&[^"]*)"')


def rebuilt(hit, machine, where):
    pairs = [part.split("=", 1) for part in hit.split("&")]
    for pair in pairs:
        if len(pair) != 2 or pair[0] not in ORDER:
            sys.exit(f"{where}: the hit has a parameter the tables do not know: {'='.join(pair)!r}")
    event = {name: value for name, value in pairs if name in EVENT_PARAMETERS}
    values = dict(FIXED, **machine, **event)
    return "&".join(f"{name}={values[name]}" for name in ORDER if name in values)


def rewrite(path, machine):
    lines = path.read_text(encoding="utf-8").split("\n")
    out = []
    for number, line in enumerate(lines, 1):
        where = f"{path.name}:{number}"
        if path.suffix == ".txt":
            out.append(rebuilt(line, machine, where) if line else line)
        else:
            out.append(HIT_IN_JSON.sub(lambda m: '"hit":"' + rebuilt(m.group(1), machine, where) + '"', line))
    return "\n".join(out)


def main():
    check = sys.argv[1:] == ["--check"]
    if sys.argv[1:] and not check:
        sys.exit(f"usage: {sys.argv[0]} [--check]")
    folder = pathlib.Path(__file__).resolve().parent
    stale = []
    for name, machine in FILES.items():
        path = folder / name
        text = rewrite(path, machine)
        if text != path.read_text(encoding="utf-8"):
            stale.append(name)
            if not check:
                path.write_text(text, encoding="utf-8")
    for name in stale:
        print(f"{'differs from the tables' if check else 'rewritten'}: {name}", file=sys.stderr)
    sys.exit(1 if check and stale else 0)


if __name__ == "__main__":
    main()
