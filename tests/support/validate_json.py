#!/usr/bin/env python3
"""Validates a JSON document of gamification-inspect against its schema in SCHEMAS.

    validate_json.py SCHEMAS DOCUMENT
    validate_json.py --schemas SCHEMAS


The schema is SCHEMAS/COMMAND.schema.json for an answer, SCHEMAS/error.schema.json for a failure
(a document with an "error" member) and SCHEMAS/version.schema.json for the answer of --version.
The schemas list every member an object has and state each such member as required, so that any
standard validator holds a document to "every listed member is present"; the schema is checked
for that too, so a member added to the list but not to "required" fails here.
"""
import json
import pathlib
import sys

import jsonschema


def unrequired_members(schema, where="#"):
    """The closed object schemas in `schema` whose "required" is not every member they list."""
    found = []
    if isinstance(schema, dict):
        if schema.get("additionalProperties") is False and "properties" in schema:
            # Lossless members (NAME_hex) appear only beside texts that are not UTF-8.
            listed = [name for name in schema["properties"] if not name.endswith("_hex")]
            if sorted(schema.get("required", [])) != sorted(listed):
                found.append(f"{where}: required {schema.get('required')}, listed {listed}")
        for key, value in schema.items():
            found += unrequired_members(value, f"{where}/{key}")
    elif isinstance(schema, list):
        for index, value in enumerate(schema):
            found += unrequired_members(value, f"{where}/{index}")
    return found


def check_schemas(folder):
    """--schemas: every schema in `folder` requires every member it lists."""
    problems = 0
    files = sorted(pathlib.Path(folder).glob("*.schema.json"))
    for schema_file in files:
        for problem in unrequired_members(json.loads(schema_file.read_text(encoding="utf-8"))):
            print(f"{schema_file.name}: does not require every member it lists: {problem}", file=sys.stderr)
            problems += 1
    if not files:
        print(f"no schemas in {folder}", file=sys.stderr)
    return 1 if problems or not files else 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--schemas":
        return check_schemas(sys.argv[2])
    if len(sys.argv) != 3:
        print("usage: validate_json.py SCHEMAS DOCUMENT | --schemas SCHEMAS", file=sys.stderr)
        return 2
    schemas = pathlib.Path(sys.argv[1])
    document = json.loads(pathlib.Path(sys.argv[2]).read_text(encoding="utf-8"))
    name = document.get("command")
    if "error" in document:
        name = "error"
    elif name == "--version":
        name = "version"
    schema_file = schemas / f"{name}.schema.json"
    if not schema_file.is_file():
        print(f"no schema for the document of {name!r} ({schema_file})", file=sys.stderr)
        return 1
    schema = json.loads(schema_file.read_text(encoding="utf-8"))
    problems = unrequired_members(schema)
    for problem in problems:
        print(f"{schema_file.name}: does not require every member it lists: {problem}", file=sys.stderr)
    validator = jsonschema.Draft202012Validator(schema)
    errors = sorted(validator.iter_errors(document), key=lambda e: list(e.absolute_path))
    for error in errors:
        where = "/".join(str(part) for part in error.absolute_path) or "(the document)"
        print(f"{schema_file.name}: {where}: {error.message}", file=sys.stderr)
    return 1 if errors or problems else 0


if __name__ == "__main__":
    sys.exit(main())
