#!/usr/bin/env python3
"""Lists the functions longer than LIMIT lines (from the line their signature begins on to their
closing brace) in the C++ sources below the given folders, longest first, as
"LINES FILE:LINE NAME", and exits 1 when one is not allowed; 0 otherwise.

    long_functions.py [--limit LIMIT] [--allow FILE:NAME]... FOLDER...

A scan by braces, with comments, strings, character literals and preprocessor lines blanked
first: no compiler is needed, and a function is what a brace opens after a parenthesis outside
another function (lambdas count with the function they stand in).
"""
import argparse
import re
import sys
from pathlib import Path

parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("--limit", type=int, default=60)
parser.add_argument("--allow", action="append", default=[], help="FILE:NAME of a function that may be longer")
parser.add_argument("folders", nargs="+")
arguments = parser.parse_args()
LIMIT = arguments.limit
roots = arguments.folders

KEYWORDS = re.compile(r'^\s*(if|for|while|switch|do|else|try|catch|namespace|class|struct|union|enum|extern)\b')

def blank(text):
    out = []; i = 0; n = len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i); j = n if j < 0 else j
            out.append(' ' * (j - i)); i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2); j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j])); i = j
        elif text.startswith('R"', i) and (i == 0 or not (text[i-1].isalnum() or text[i-1] == '_')):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(')' + m.group(1) + '"', i)
                end = n if end < 0 else end + len(m.group(1)) + 2
                out.append(re.sub(r'[^\n]', ' ', text[i:end])); i = end
            else:
                out.append(c); i += 1
        elif c in '"\'':
            if c == "'" and re.search(r"\b\d[\w']*$", text[max(0, i - 40):i]) and i + 1 < n and text[i+1].isalnum():
                out.append(' '); i += 1; continue  # digit separator 1'000
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(' ' * (j + 1 - i)); i = j + 1
        else:
            out.append(c); i += 1
    return ''.join(out)

results = []
for root in roots:
    for path in sorted(Path(root).rglob('*')):
        if path.suffix not in ('.cpp', '.h', '.c', '.cc') or not path.is_file():
            continue
        text = blank(path.read_text(errors='replace'))
        # Preprocessor lines, with their continuations, are no code of a function's header.
        text = re.sub(r'(?m)^[ \t]*#(?:[^\n]*\\\n)*[^\n]*', lambda m: re.sub(r'[^\n]', ' ', m.group(0)), text)
        lines = text.split('\n')
        # the header of a function: the text since the previous ; { } at the point of an opening brace
        depth = 0; stack = []; start = 0
        pos = 0
        for number, line in enumerate(lines, 1):
            for k, ch in enumerate(line):
                if ch == '{':
                    header = text[start:pos + k]
                    h = ' '.join(header.split())
                    is_fn = ('(' in h and ')' in h and not KEYWORDS.match(h) and not h.endswith('=')
                             and not re.search(r'(=|return|\[\])\s*$', h) and not re.match(r'^[\w:<>, ]*\)', h)
                             and not re.search(r'\b(if|for|while|switch|catch)\s*\(', h.split('(')[0] + '(')
                             and not h.startswith('#'))
                    # the line on which the signature begins
                    head_line = text.count('\n', 0, start + (len(header) - len(header.lstrip()))) + 1
                    stack.append((is_fn and not any(s[0] for s in stack), head_line, h))
                    start = pos + k + 1
                elif ch == '}':
                    if stack:
                        fn, head_line, h = stack.pop()
                        if fn:
                            length = number - head_line + 1
                            if length > LIMIT:
                                name = re.search(r'([~\w:]+)\s*\(', re.sub(r'\[\[.*?\]\]', ' ', h))
                                results.append((length, f'{path}:{head_line}', name.group(1) if name else h[:60]))
                    start = pos + k + 1
                elif ch == ';':
                    start = pos + k + 1
            pos += len(line) + 1
refused = 0
for length, where, name in sorted(results, reverse=True):
    allowed = f"{where.rsplit(':', 1)[0]}:{name}" in arguments.allow
    refused += not allowed
    print(f"{length:4d}  {where}  {name}{'  (allowed)' if allowed else ''}")
sys.exit(1 if refused else 0)
