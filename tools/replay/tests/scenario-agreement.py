#!/usr/bin/env python3
"""Checks that the scenario schema and the parser judge scenarios alike.

Generates scenario texts from the examples: each as it is and with a
byte-order mark, text fields at and past their length limits in one-, two-
and four-byte characters, every number of every example replaced by values at
the edges (past the double range, the float range and the int32 range, bare
NaN and Infinity, negative zero, a fraction), the grid pitch around the
smallest float, lone and paired surrogate escapes, repeated keys, and the
rules JSON Schema cannot express. Each text is judged by the parser (the
scenario_judge program) and by the schema, and the two must agree.

The schema sees the JSON value; what only the text shows is checked on the
text, as the tool does and as the schema's description says: strict JSON (no
repeated key, no lone surrogate, no bare NaN or Infinity; a UTF-8 byte-order
mark is allowed). The rules about references, order and counts are the
tool's alone: for those cases the parser must refuse what the schema
accepts.

    scenario-agreement.py <scenario_judge> <schema> <examples-dir>
"""
import glob
import json
import os
import subprocess
import sys

try:
    import jsonschema
except ImportError:
    sys.exit("scenario-agreement: python3-jsonschema is missing (bash scripts/setup.sh installs it)")

NUMBER = "\u0000number\u0000"  # stands for a number spelled as the case wants


class NotStrict(ValueError):
    pass


def no_repeats(pairs):
    keys = [key for key, _ in pairs]
    if len(keys) != len(set(keys)):
        raise NotStrict("a repeated key")
    return dict(pairs)


def no_constant(name):
    raise NotStrict("bare " + name)


def check_strings(value):
    if isinstance(value, str):
        if any(0xD800 <= ord(c) <= 0xDFFF for c in value):
            raise NotStrict("a lone surrogate")
    elif isinstance(value, list):
        for item in value:
            check_strings(item)
    elif isinstance(value, dict):
        for key, item in value.items():
            check_strings(key)
            check_strings(item)


def schema_accepts(validator, data):
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return False
    if text.startswith("\ufeff"):
        text = text[1:]
    try:
        value = json.loads(text, object_pairs_hook=no_repeats, parse_constant=no_constant)
        check_strings(value)
    except (ValueError, RecursionError):
        return False
    return validator.is_valid(value)


def dump(value):
    return json.dumps(value, ensure_ascii=False)


def with_number(value, spelling):
    """The text of `value` with the NUMBER placeholder spelled as given."""
    return dump(value).replace(json.dumps(NUMBER), spelling)


def number_paths(value, path=()):
    if isinstance(value, bool):
        return
    if isinstance(value, (int, float)):
        yield path
    elif isinstance(value, list):
        for i, item in enumerate(value):
            yield from number_paths(item, path + (i,))
    elif isinstance(value, dict):
        for key, item in value.items():
            yield from number_paths(item, path + (key,))


def replaced(value, path, new):
    if not path:
        return new
    copy = json.loads(json.dumps(value))
    node = copy
    for step in path[:-1]:
        node = node[step]
    node[path[-1]] = new
    return copy


EDGE_NUMBERS = ["1e400", "-1e400", "NaN", "Infinity", "-Infinity", "1.7976931348623157e308", "-0.0",
                "3.4028234663852886e38", "3.4028235677973366e38", "2.5", "2147483648", "-2147483649"]

GRID_PITCHES = ["5e-324", "1e-46", "7.006492321624085e-46", "7.0065e-46", "1.401298464324817e-45", "1e-45", "0",
                "-1", "1e-30", "3.4028234663852886e38", "3.4028235e38", "1e39"]


def cases(examples):
    """(name, bytes, tool_only) for every generated text."""
    base = examples[0][1]
    for name, value in examples:
        text = dump(value).encode("utf-8")
        yield name, text, False
        yield name + " with a byte-order mark", b"\xef\xbb\xbf" + text, False
        for path in number_paths(value):
            for spelling in EDGE_NUMBERS:
                where = "/".join(str(p) for p in path)
                yield f"{name} {where} = {spelling}", with_number(replaced(value, path, NUMBER), spelling).encode(), False

    for field, limit in (("name", 100), ("description", 2000), ("$schema", 2000)):
        for char in ("a", "\u00e9", "\U0001F600"):
            for length in (limit, limit + 1):
                case = dict(base, **{field: char * length})
                yield f"{field} of {length} x U+{ord(char):04X}", dump(case).encode(), False

    for pitch in GRID_PITCHES:
        case = json.loads(json.dumps(base))
        case.setdefault("host", {})["gridPitch"] = NUMBER
        yield f"gridPitch {pitch}", with_number(case, pitch).encode(), False

    for escape, label in (("\\ud800", "a lone high surrogate"), ("\\udc00", "a lone low surrogate"),
                          ("\\ud800x", "a high surrogate before a letter"),
                          ("\\ud83d\\ude00", "a surrogate pair")):
        case = dict(base, name=NUMBER)
        yield f"name with {label}", with_number(case, '"a' + escape + '"').encode(), False

    text = dump(base)
    yield "a repeated key at the top", ('{"name": "a", "name": "b", ' + text[1:]).encode(), False
    yield "a repeated key in the host", text.replace('"host": {', '"host": {"gridPitch": 10, "gridPitch": 10, ', 1).encode(), \
        False

    port = {"id": "p", "position": [0, 0], "orientation": [1, 0], "connections": []}
    scene_base = {"host": {"window": "schematic"}, "scene": {"ports": [port]}, "script": [{"op": "construct"}]}
    yield "the scene as a base", dump(scene_base).encode(), False
    yield "two objects with one id", dump(dict(scene_base, scene={"ports": [port, dict(port)]})).encode(), True
    yield "a connection to no object", dump(dict(scene_base, scene={"ports": [dict(port, connections=["nope"])]})).encode(), \
        True
    yield "a step before construct", dump(dict(scene_base, script=[{"op": "destroy"}])).encode(), True
    yield "two constructs", dump(dict(scene_base, script=[{"op": "construct"}, {"op": "construct"}])).encode(), True
    many = {"ports": [dict(port, id=f"p{i}") for i in range(600)],
            "routables": [{"id": f"r{i}"} for i in range(401)]}
    yield "1001 objects over two lists", dump(dict(scene_base, scene=many)).encode(), True
    yield "1000 objects over two lists", dump(dict(scene_base, scene=dict(many, routables=many["routables"][:400]))
                                              ).encode(), False


def main(judge, schema_path, examples_dir):
    with open(schema_path, encoding="utf-8") as f:
        validator = jsonschema.Draft202012Validator(json.load(f))
    examples = []
    for path in sorted(glob.glob(os.path.join(examples_dir, "*.json"))):
        with open(path, encoding="utf-8") as f:
            examples.append((os.path.basename(path), json.load(f)))
    generated = list(cases(examples))
    run = subprocess.run([judge], input="".join(data.hex() + "\n" for _, data, _ in generated), capture_output=True,
                         text=True, check=True)
    verdicts = run.stdout.splitlines()
    if len(verdicts) != len(generated):
        sys.exit(f"scenario-agreement: {len(verdicts)} verdicts for {len(generated)} texts")
    disagreements = 0
    tool_only = 0
    for (name, data, only_tool), verdict in zip(generated, verdicts):
        parser = verdict == "accept"
        schema = schema_accepts(validator, data)
        if only_tool:
            tool_only += 1
            if parser or not schema:
                disagreements += 1
                print(f"scenario-agreement: {name}: a rule of the tool alone, yet the parser says {verdict!r} "
                      f"and the schema {'accepts' if schema else 'refuses'}")
        elif parser != schema:
            disagreements += 1
            print(f"scenario-agreement: {name}: the schema {'accepts' if schema else 'refuses'}, the parser says "
                  f"{verdict!r}")
    print(f"scenario-agreement: {len(generated)} texts, {disagreements} judged differently "
          f"({tool_only} by rules of the tool alone)")
    return 0 if disagreements == 0 else 1


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
