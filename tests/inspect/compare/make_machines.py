#!/usr/bin/env python3
"""Writes the pairs of machines the compare tests set side by side, each a copy of the example
machine with one thing changed, so that the test shows which input the tool must name.

    make_machines.py EXAMPLE_MACHINE OUTPUT_FOLDER

twice_a, twice_b: the same machine twice, its setup.ini without a GUID (the module draws one).
memory_a, memory_b: the second memory device's serial number (handle 0x0006) 3A1F0811, 3A1F0812.
disk_a, disk_b: the disk's serial S4EWNX0R123456A, S4EWNX0R123456B (storage descriptor and
IDENTIFY block alike).
smbios25, smbios26: the table's SMBIOS version 2.5 and 2.6: the same UUID bytes, another text.
edition_a, edition_b: setup.ini Edition 1 (Free) and 3.
language_a, language_b: the engine language 1031 (German) and 1036 (French), in settings.txt,
which the stand-in settings library finds by GAMIFICATION_MACHINE: each side must set its own.
placeholder_a, placeholder_b: the baseboard's asset tag "Default string" and
"To Be Filled By O.E.M.", placeholders both.
"""
import pathlib
import shutil
import struct
import sys

SETUP_INI = pathlib.Path("drives/c/Program Files/Vantor/setup/setup.ini")
RSMB_HEADER = 8


def structures(table):
    """(start, formatted length, end) of each structure of an SMBIOS structure table."""
    found, at = [], 0
    while at + 4 <= len(table):
        length = table[at + 1]
        end = table.index(b"\0\0", at + length) + 2
        found.append((at, length, end))
        at = end
    return found


def set_string(rsmb, kind, occurrence, offset, text):
    """`rsmb` (an 'RSMB' answer) with the string that field `offset` of the occurrence-th
    structure of type `kind` numbers replaced by `text`, the table length set anew."""
    table = rsmb[RSMB_HEADER:RSMB_HEADER + struct.unpack_from("<I", rsmb, 4)[0]]
    start, length, end = [s for s in structures(table) if table[s[0]] == kind][occurrence - 1]
    strings = table[start + length:end - 1].split(b"\0")[:-1]
    strings[table[start + offset] - 1] = text.encode()
    table = table[:start + length] + b"".join(s + b"\0" for s in strings) + b"\0" + table[end:]
    return rsmb[:4] + struct.pack("<I", len(table)) + rsmb[RSMB_HEADER - 4 + 4:RSMB_HEADER] + table


def copy(example, out, name):
    folder = out / name
    if folder.exists():
        shutil.rmtree(folder)
    shutil.copytree(example, folder)
    return folder


def edit(path, change):
    path.write_bytes(change(path.read_bytes()))


def main():
    example, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    smbios = pathlib.Path("firmware/smbios.bin")

    for name in ("twice_a", "twice_b"):
        edit(copy(example, out, name) / SETUP_INI,
             lambda ini: b"".join(l for l in ini.splitlines(True) if not l.startswith(b"GUID=")))

    copy(example, out, "memory_a")
    edit(copy(example, out, "memory_b") / smbios, lambda t: set_string(t, 17, 2, 0x18, "3A1F0812"))

    copy(example, out, "disk_a")
    disk = copy(example, out, "disk_b") / "disks/0"
    edit(disk / "serial.txt", lambda s: s.replace(b"S4EWNX0R123456A", b"S4EWNX0R123456B"))

    def identify(block):
        # The serial's last pair, bytes exchanged as IDENTIFY stores them; the checksum (byte 511)
        # keeps the sum of the block at zero.
        changed = bytearray(block.replace(b"65 A", b"65 B"))
        changed[511] = (changed[511] - 1) % 256
        return bytes(changed)
    edit(disk / "identify.bin", identify)

    for name, minor in (("smbios25", 5), ("smbios26", 6)):
        edit(copy(example, out, name) / smbios, lambda t: t[:1] + bytes([2, minor]) + t[3:])

    copy(example, out, "edition_a")
    edit(copy(example, out, "edition_b") / SETUP_INI, lambda ini: ini.replace(b"Edition=1", b"Edition=3"))

    copy(example, out, "language_a")
    edit(copy(example, out, "language_b") / "settings.txt", lambda text: text.replace(b"= 1031", b"= 1036"))

    for name, text in (("placeholder_a", "Default string"), ("placeholder_b", "To Be Filled By O.E.M.")):
        edit(copy(example, out, name) / smbios, lambda t: set_string(t, 2, 1, 0x08, text))


if __name__ == "__main__":
    main()
