#!/usr/bin/env python3
"""Writes the firmware table files of the inspect tests, byte by byte, so that what they hold is
readable here rather than only in a hex dump.

placeholders.bin: what `dmidecode --dump-bin` writes for a desktop whose firmware left the
maker's placeholders in: an SMBIOS 2.4 entry point at byte 0, the table at byte 32.
truncated_dump.bin: the same file cut inside its table.
truncated_rsmb.bin: the example machine's table ('RSMB' layout) cut after 600 bytes.
table_16mib_head.bin, table_16mib_plus_1_head.bin: the start of an 'RSMB' answer, SMBIOS 3.2,
whose table is 16 MiB long (one byte more): the header and the end structure; the tests' CMake
code appends the filler up to the length.
identity_driver_reply.bin: the identity driver's reply around the example machine's table: total
size, table offset 31 (counted from byte 12), table length, a 31-byte entry point of SMBIOS 3.2,
then the table.
not_utf8.bin: an 'RSMB' answer, SMBIOS 2.8, whose system serial and first memory serial hold
bytes that are not UTF-8 (what firmware written for an ANSI code page ships), and whose UUID
counts 00 to FF, so that its text form shows which fields the table stores reversed.
"""
import pathlib
import struct

here = pathlib.Path(__file__).resolve().parent
example = here.parents[2] / "examples" / "machine" / "firmware" / "smbios.bin"


def structure(kind, handle, formatted, strings):
    """A structure: type, length, handle, the rest of the formatted area, then its strings."""
    head = struct.pack("<BBH", kind, 4 + len(formatted), handle) + formatted
    text = b"".join(s.encode() + b"\0" for s in strings) or b"\0"
    return head + text + b"\0"


uuid = bytes([0xFF] * 16)
processor_id = bytes([0xC3, 0x06, 0x03, 0x00, 0xFF, 0xFB, 0xEB, 0xBF])
table = b"".join([
    # System Information: manufacturer 1, product 2, version 3, serial 4, UUID, wake-up, SKU 5, family 6.
    structure(1, 0x0100, bytes([1, 2, 3, 4]) + uuid + bytes([6, 5, 6]),
              ["Fennick", "FX-200", "1.0", "To Be Filled By O.E.M.", "SKU", "FX"]),
    # Baseboard: manufacturer 1, product 2, version 3, serial 4, asset tag 5, features, location 6,
    # chassis handle, board type, no contained handles.
    structure(2, 0x0200, bytes([1, 2, 3, 4, 5, 0x09, 6]) + struct.pack("<H", 0x0300) + bytes([0x0A, 0]),
              ["Fennick", "FX-200-MB", "1.0", "BB-77X1Q", "Default string", "Default string"]),
    # System Enclosure: manufacturer 1, type 3 (desktop), version 2, serial 3, no asset tag (0),
    # states, security, OEM word.
    structure(3, 0x0300, bytes([1, 3, 2, 3, 0, 3, 3, 3, 3]) + bytes(4),
              ["Fennick", "1.0", "Chassis Serial Number"]),
    # Processor (2.3 layout, 0x23 bytes): socket 1, type, family, manufacturer 2, ID, version 3,
    # voltage, clocks, status, upgrade, cache handles, no serial (0), asset tag 4, part number 5.
    structure(4, 0x0400,
              bytes([1, 3, 0xC6, 2]) + processor_id + bytes([3, 0x8A]) + struct.pack("<HHH", 100, 4000, 3200)
              + bytes([0x41, 0x2C]) + struct.pack("<HHH", 0xFFFF, 0xFFFF, 0xFFFF) + bytes([0, 4, 5]),
              ["CPU0", "Acme", "Acme C6 @ 3.2GHz", "CPU-AT-0042", "C6-3200"]),
    # Two Memory Devices (2.3 layout, 0x1B bytes): array and error handles, widths, size, form
    # factor, set, locator 1, bank 2, type, detail, speed, manufacturer 3, serial 4, asset tag 5,
    # part number 6 (with the blanks firmware pads it with).
    structure(17, 0x1100, struct.pack("<HHHHH", 0x1000, 0xFFFE, 64, 64, 8192) + bytes([9, 0, 1, 2, 0x1A])
              + struct.pack("<HH", 0x80, 2400) + bytes([3, 4, 5, 6]),
              ["DIMM0", "BANK 0", "Kestrel", "12345678", "Not Specified", "M4-2G-A   "]),
    structure(17, 0x1101, struct.pack("<HHHHH", 0x1000, 0xFFFE, 64, 64, 8192) + bytes([9, 0, 1, 2, 0x1A])
              + struct.pack("<HH", 0x80, 2400) + bytes([3, 4, 5, 6]),
              ["DIMM1", "BANK 1", "Kestrel", "9ABCDEF0", "Not Specified", "M4-2G-B"]),
    structure(127, 0x7F00, b"", []),
])

# The SMBIOS 2.4 entry point: anchor, checksum, length 0x1F, version 2.4, largest structure,
# revision and formatted area, "_DMI_", checksum, table length, table address 32, count, BCD 0x24.
entry = bytearray(b"_SM_" + bytes([0, 0x1F, 2, 4]) + struct.pack("<H", 64) + bytes(6)
                  + b"_DMI_" + bytes([0]) + struct.pack("<HIH", len(table), 32, 7) + bytes([0x24]))
entry[21] = (-sum(entry[16:31])) & 0xFF
entry[4] = (-sum(entry[0:31])) & 0xFF
dump = bytes(entry) + bytes(1) + table

(here / "placeholders.bin").write_bytes(dump)
(here / "truncated_dump.bin").write_bytes(dump[:32 + 100])
(here / "truncated_rsmb.bin").write_bytes(example.read_bytes()[:600])

end_structure = structure(127, 0, b"", [])[:4] + bytes(2)
for name, length in (("table_16mib_head.bin", 16 << 20), ("table_16mib_plus_1_head.bin", (16 << 20) + 1)):
    (here / name).write_bytes(struct.pack("<BBBBI", 0, 3, 2, 0, length) + end_structure)

example_table = example.read_bytes()[8:]
driver_entry = bytearray(31)
driver_entry[0:4] = b"_SM_"
driver_entry[6:8] = bytes([3, 2])
(here / "identity_driver_reply.bin").write_bytes(
    struct.pack("<III", 12 + 31 + len(example_table), 31, len(example_table)) + bytes(driver_entry) + example_table)
not_utf8_table = b"".join([
    structure(1, 0x0100, bytes([1, 2, 0, 3]) + bytes(range(0x00, 0x100, 0x11)) + bytes([6, 0, 0]),
              ["Fennick", "FX-300", "x"]),
    structure(17, 0x1100, struct.pack("<HHHHH", 0x1000, 0xFFFE, 64, 64, 8192) + bytes([9, 0, 1, 2, 0x1A])
              + struct.pack("<HH", 0x80, 2400) + bytes([0, 3, 0, 0]),
              ["DIMM0", "BANK 0", "x"]),
    structure(17, 0x1101, struct.pack("<HHHHH", 0x1000, 0xFFFE, 64, 64, 8192) + bytes([9, 0, 1, 2, 0x1A])
              + struct.pack("<HH", 0x80, 2400) + bytes([0, 3, 0, 0]),
              ["DIMM1", "BANK 1", "OK7"]),
    structure(127, 0x7F00, b"", []),
])
# The strings "x" stand for the bytes below, which str.encode cannot give.
not_utf8_table = not_utf8_table.replace(b"FX-300\0x\0", b"FX-300\0SN-\xff\xfe-01\0", 1)
not_utf8_table = not_utf8_table.replace(b"BANK 0\0x\0", b"BANK 0\0\xc4B12\0", 1)
(here / "not_utf8.bin").write_bytes(struct.pack("<BBBBI", 0, 2, 8, 0, len(not_utf8_table)) + not_utf8_table)
