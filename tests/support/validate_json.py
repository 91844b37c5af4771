#!/usr/bin/env python3
"""Validates a JSON document of gamification-inspect against its schema in SCHEMAS.

    validate_json.py SCHEMAS DOCUMENT

The schema is SCHEMAS/COMMAND.schema.json for an answer, SCHEMAS/error.schema.json for a failure
(a document with an "error" member). The schemas list every member an object has; an object
whose schema allows no other members must hold every one it lists (the schemas leave out
"required" so that a new member is one line), and that is checked here.
"""
import json
import pathlib
import sys

import jsonschema


def require_listed(schema):
    """Makes every member listed in a closed object schema required, throughout `schema`."""
    if isinstance(schema, dict):
        if schema.get("additionalProperties") is False and "properties" in schema and "required" not in schema:
            # Lossless members (NAME_hex) appear only beside texts that are not UTF-8.
            schema["required"] = [name for name in schema["properties"] if not name.endswith("_hex")]
        for value in schema.values():
            require_listed(value)
    elif isinstance(schema, list):
        for value in schema:
            require_listed(value)


def main():
    if len(sys.argv) != 3:
        print("usage: validate_json.py SCHEMAS DOCUMENT", file=sys.stderr)
        return 2
    schemas = pathlib.Path(sys.argv[1])
    document = json.loads(pathlib.Path(sys.argv[2]).read_text(encoding="utf-8"))
    name = "error" if "error" in document else document.get("command")
    schema_file = schemas / f"{name}.schema.json"
    if not schema_file.is_file():
        print(f"no schema for the document of {name!r} ({schema_file})", file=sys.stderr)
        return 1
    schema = json.loads(schema_file.read_text(encoding="utf-8"))
    require_listed(schema)
    validator = jsonschema.Draft202012Validator(schema)
    errors = sorted(validator.iter_errors(document), key=lambda e: list(e.absolute_path))
    for error in errors:
        where = "/".join(str(part) for part in error.absolute_path) or "(the document)"
        print(f"{schema_file.name}: {where}: {error.message}", file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
