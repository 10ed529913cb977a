"""The pieces of scene JSON every generator in this folder writes the same way.

Each generator (gen_city.py, gen_parking.py, gen_career.py, gen_menu.py) builds plain dicts and
lists and writes them through these helpers, so that the files they make share one layout and one
way of rounding, and a test can regenerate every file and compare it with the committed one.
"""
import json
import os


def r2(v):
    """Rounds so the output is short and the same on every machine."""
    if isinstance(v, (list, tuple)):
        return [r2(x) for x in v]
    f = round(float(v), 3)
    return int(f) if f == int(f) else f


def finish(o, transform=None, components=None, children=None):
    """Adds an object's transform, components and children, in that order, where it has them."""
    if transform:
        o["transform"] = transform
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def bind(target, component, op, arg=None):
    """A button's or an event's call of an operation of a component on the object at `target`."""
    b = {"target": target, "component": component, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def write(path, data):
    """A scene or prefab file: one-space indents, UTF-8, one newline at the end."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text_out = json.dumps(data, indent=1, ensure_ascii=False, separators=(",", ": ")) + "\n"
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text_out)
