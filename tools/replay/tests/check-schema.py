#!/usr/bin/env python3
"""Checks the scenario schema: that it is a valid JSON Schema, that every
example scenario passes it and that every scenario of the invalid table
fails it (the parser's side of that table is ScenarioSchemaTest).

    check-schema.py <schema> <examples-dir> <invalid-scenarios.json>
"""
import glob
import json
import os
import sys

try:
    import jsonschema
except ImportError:
    sys.exit("check-schema: python3-jsonschema is missing (bash scripts/setup.sh installs it)")


def main(schema_path, examples_dir, invalid_path):
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    passed = failed = 0

    examples = sorted(glob.glob(os.path.join(examples_dir, "*.json")))
    if not examples:
        print(f"check-schema: no examples in {examples_dir}")
        failed += 1
    for path in examples:
        with open(path, encoding="utf-8") as f:
            errors = list(validator.iter_errors(json.load(f)))
        if errors:
            failed += 1
            for error in errors:
                where = "/" + "/".join(str(p) for p in error.absolute_path)
                print(f"check-schema: {path}: at {where}: {error.message}")
        else:
            passed += 1

    with open(invalid_path, encoding="utf-8") as f:
        cases = json.load(f)
    for case in cases:
        if validator.is_valid(case["scenario"]):
            failed += 1
            print(f"check-schema: {invalid_path}: the schema accepts the invalid scenario {case['name']!r}")
        else:
            passed += 1

    print(f"check-schema: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
