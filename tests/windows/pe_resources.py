#!/usr/bin/env python3
"""Reads the resources of a Windows binary (PE file) back, as Windows' loader and file
properties find them, without Windows:

  pe_resources.py --manifest FILE   the application manifest (type 24, id 1), checked to be
                                    well-formed XML, on standard output
  pe_resources.py --version FILE    the VERSIONINFO (type 16, id 1): FILEVERSION=a.b.c.d,
                                    PRODUCTVERSION=a.b.c.d, FILETYPE=n, then TABLE/Name=Value
                                    for every string of every StringFileInfo table

Exits 1, naming the file and what is wrong, when the resource is missing or malformed. Every
offset and length is checked against the file before it is read."""
import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_VERSION = 16
RT_MANIFEST = 24


class Malformed(Exception):
    pass


def unpack(fmt, data, offset):
    if offset < 0 or offset + struct.calcsize(fmt) > len(data):
        raise Malformed(f"a field at {offset} lies outside the {len(data)} bytes read")
    return struct.unpack_from(fmt, data, offset)


def sections(data):
    if data[:2] != b"MZ":
        raise Malformed("no MZ header")
    (pe,) = unpack("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise Malformed("no PE signature")
    count, = unpack("<H", data, pe + 6)
    optional_size, = unpack("<H", data, pe + 20)
    table = pe + 24 + optional_size
    for index in range(count):
        entry = table + index * 40
        name = data[entry:entry + 8].rstrip(b"\0")
        virtual_size, virtual_address, raw_size, raw_offset = unpack("<IIII", data, entry + 8)
        yield name, virtual_address, max(virtual_size, raw_size), raw_offset, raw_size


def resource(data, wanted_type, wanted_id):
    """The bytes of the first language of resource (type, id)."""
    for name, base, _, raw_offset, raw_size in sections(data):
        if name != b".rsrc":
            continue
        rsrc = data[raw_offset:raw_offset + raw_size]

        def entries(directory):
            named, numbered = unpack("<HH", rsrc, directory + 12)
            for index in range(named + numbered):
                ident, target = unpack("<II", rsrc, directory + 16 + index * 8)
                yield ident, target

        def child(directory, wanted):
            for ident, target in entries(directory):
                if wanted is None or (not ident & 0x80000000 and ident == wanted):
                    if not target & 0x80000000:
                        raise Malformed("a directory entry names data where a directory belongs")
                    return target & 0x7FFFFFFF
            return None

        by_type = child(0, wanted_type)
        by_id = child(by_type, wanted_id) if by_type is not None else None
        if by_id is None:
            return None
        languages = list(entries(by_id))
        if not languages or languages[0][1] & 0x80000000:
            raise Malformed("no language entry with data")
        data_rva, size, _, _ = unpack("<IIII", rsrc, languages[0][1])
        start = data_rva - base
        if start < 0 or start + size > len(rsrc):
            raise Malformed(f"resource data at {data_rva:#x} ({size} bytes) outside .rsrc")
        return rsrc[start:start + size]
    return None


def align4(offset):
    return (offset + 3) & ~3


def version_block(data, offset):
    """One VS_VERSIONINFO-style block: (key, value bytes, value length, type, children, end)."""
    length, value_length, kind = unpack("<HHH", data, offset)
    end = offset + length
    if length < 6 or end > len(data):
        raise Malformed(f"a version block at {offset} of length {length} overruns the resource")
    key_start = offset + 6
    key_end = key_start
    while True:
        if key_end + 2 > end:
            raise Malformed(f"a version block's key at {key_start} has no end")
        if data[key_end:key_end + 2] == b"\0\0":
            break
        key_end += 2
    key = data[key_start:key_end].decode("utf-16-le")
    value_start = align4(key_end + 2)
    # A text value counts UTF-16 units, a binary one bytes.
    value_size = value_length * 2 if kind == 1 else value_length
    if value_start + value_size > end:
        raise Malformed(f"the value of {key!r} overruns its block")
    value = data[value_start:value_start + value_size]
    children = []
    child = align4(value_start + value_size)
    while child < end:
        block = version_block(data, child)
        children.append(block)
        child = align4(block[5])
    return key, value, value_length, kind, children, end


def version_lines(blob):
    key, value, _, _, children, _ = version_block(blob, 0)
    if key != "VS_VERSION_INFO":
        raise Malformed(f"the version resource is {key!r}, not VS_VERSION_INFO")
    if len(value) < 52 or unpack("<I", value, 0)[0] != 0xFEEF04BD:
        raise Malformed("no VS_FIXEDFILEINFO")
    file_ms, file_ls, product_ms, product_ls = unpack("<IIII", value, 8)
    file_type, = unpack("<I", value, 36)
    lines = [f"FILEVERSION={file_ms >> 16}.{file_ms & 0xFFFF}.{file_ls >> 16}.{file_ls & 0xFFFF}",
             f"PRODUCTVERSION={product_ms >> 16}.{product_ms & 0xFFFF}.{product_ls >> 16}.{product_ls & 0xFFFF}",
             f"FILETYPE={file_type}"]
    for child_key, _, _, _, tables, _ in children:
        if child_key != "StringFileInfo":
            continue
        for table, _, _, _, strings, _ in tables:
            for name, text, _, _, _, _ in strings:
                lines.append(f"{table}/{name}={text.decode('utf-16-le').rstrip(chr(0))}")
    return lines


def main(arguments):
    if len(arguments) != 2 or arguments[0] not in ("--manifest", "--version"):
        print("usage: pe_resources.py --manifest|--version FILE", file=sys.stderr)
        return 2
    option, path = arguments
    try:
        with open(path, "rb") as file:
            data = file.read()
        if option == "--manifest":
            blob = resource(data, RT_MANIFEST, 1)
            if blob is None:
                raise Malformed("no application manifest (type 24, id 1)")
            try:
                ElementTree.fromstring(blob)
            except ElementTree.ParseError as error:
                raise Malformed(f"the manifest is no well-formed XML: {error}")
            sys.stdout.write(blob.decode("utf-8"))
        else:
            blob = resource(data, RT_VERSION, 1)
            if blob is None:
                raise Malformed("no version resource (type 16, id 1)")
            print("\n".join(version_lines(blob)))
    except (OSError, Malformed, UnicodeDecodeError) as error:
        print(f"{path}: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
