#!/usr/bin/env python3
"""The import check's reading of allow lists and import listings, on small written-out fixtures."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_imports  # noqa: E402

# The shape "objdump -p" gives an import table, cut to what the check reads: a named import, an
# import by ordinal only, a second DLL, and the export table after it (not imports).
LISTING = """\
The Import Tables (interpreted .idata section contents)
 vma:            Hint    Time      Forward  DLL       First

\tDLL Name: KERNEL32.dll
\tvma:  Hint/Ord Member-Name Bound-To
\t726d6\t  136  CloseHandle
\t72712\t  233  GetTickCount64
\t72720\t   17

\tDLL Name: libstdc++-6.dll
\tvma:  Hint/Ord Member-Name Bound-To
\t72800\t   12  _ZSt9terminatev

The Export Tables (interpreted .edata section contents)
\t[   0] ExportedName
"""

ALLOW = """\
# comment
libstdc++-6.dll  *  own  built here
kernel32.dll  CloseHandle  2000  https://example/closehandle
KERNEL32.dll  GetTickCount64  Vista  https://example/gettickcount64
msvcrt.dll  abort  2000  judged
    free malloc
"""


class ReadAllowList(unittest.TestCase):
    def test_entries_continuations_and_dll_case(self):
        allowed = check_imports.read_allow_list(ALLOW, "allow")
        self.assertEqual(allowed[("kernel32.dll", "CloseHandle")], ("2000", "https://example/closehandle"))
        self.assertEqual(allowed[("libstdc++-6.dll", "*")], ("own", "built here"))
        self.assertEqual(allowed[("msvcrt.dll", "malloc")], ("2000", "judged"))
        self.assertEqual(len(allowed), 6)

    def test_lists_read_one_after_another_are_one_list(self):
        allowed = check_imports.read_allow_list("a.dll * own here\n", "runtime")
        check_imports.read_allow_list("KERNEL32.dll CloseHandle 2000 page\n", "allow", allowed)
        self.assertEqual(allowed, {("a.dll", "*"): ("own", "here"), ("kernel32.dll", "CloseHandle"): ("2000", "page")})
        with self.assertRaises(check_imports.ListError) as raised:
            check_imports.read_allow_list("A.dll * own again\n", "allow", allowed)
        self.assertIn("allow:1: a.dll * is listed twice", str(raised.exception))

    def test_ordinals_and_hashes_in_sources_are_no_comments(self):
        allowed = check_imports.read_allow_list("x.dll #17 XP https://example/page#requirements\n", "allow")
        self.assertEqual(allowed, {("x.dll", "#17"): ("XP", "https://example/page#requirements")})

    def test_malformed_lists_name_their_line(self):
        cases = [
            ("KERNEL32.dll CloseHandle 2000\n", "allow:1: expected 'DLL FUNCTION MINIMUM SOURCE'"),
            ("KERNEL32.dll CloseHandle XP2 src\n", "allow:1: unknown minimum version 'XP2'"),
            ("  free malloc\n", "allow:1: a continuation line needs an entry above it"),
            ("x.dll * 2000 src\n", "allow:1: '*' and 'own' go together"),
            ("x.dll f own src\n", "allow:1: '*' and 'own' go together"),
            ("a.dll f XP s\n\nA.DLL f 2000 s\n", "allow:3: a.dll f is listed twice"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                with self.assertRaises(check_imports.ListError) as raised:
                    check_imports.read_allow_list(text, "allow")
                self.assertIn(message, str(raised.exception))


class Judge(unittest.TestCase):
    def test_listing_is_read_per_dll_with_ordinals(self):
        self.assertEqual(check_imports.parse_imports(LISTING), [
            ("KERNEL32.dll", "CloseHandle"), ("KERNEL32.dll", "GetTickCount64"), ("KERNEL32.dll", "#17"),
            ("libstdc++-6.dll", "_ZSt9terminatev")])

    def test_newer_and_unlisted_imports_are_named_served_ones_listed(self):
        allowed = check_imports.read_allow_list(ALLOW, "allow")
        listed, problems = check_imports.judge("x.dll", check_imports.parse_imports(LISTING), allowed)
        self.assertEqual(listed, [
            "x.dll KERNEL32.dll CloseHandle 2000", "x.dll KERNEL32.dll GetTickCount64 Vista",
            "x.dll KERNEL32.dll #17 ?", "x.dll libstdc++-6.dll _ZSt9terminatev own"])
        self.assertEqual(problems, [
            "x.dll: KERNEL32.dll!GetTickCount64 needs Windows Vista (https://example/gettickcount64)",
            "x.dll: KERNEL32.dll!#17 is not in the allow list"])

    def test_a_binary_without_imports_passes(self):
        self.assertEqual(check_imports.judge("x.dll", check_imports.parse_imports(""), {}), ([], []))


if __name__ == "__main__":
    unittest.main()
