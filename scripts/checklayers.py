#!/usr/bin/env python3
"""Checks that the layers include one way, down.

platform/ includes only platform/; engine/ adds nothing but engine/;
scene/ adds scene/; game/ may include every layer; tools/ may include
platform/, engine/ and scene/ (never game/). The system libraries' headers
(SDL, GTK, Xlib, FluidSynth, libmpeg2, SANE, CUPS, epoxy) are included only by
platform/. Prints each offending file, line and include; exits 1 when there
is one.

Usage: checklayers.py [source root]   (default: the folder above this script)
"""
import os
import re
import sys

LAYERS = ("platform", "engine", "scene", "game", "tools")
ALLOWED = {
    "platform": {"platform"},
    "engine": {"platform", "engine"},
    "scene": {"platform", "engine", "scene"},
    "game": {"platform", "engine", "scene", "game"},
    "tools": {"platform", "engine", "scene", "tools"},
}
# System headers that only the stand-in layer may include.
PLATFORM_ONLY = re.compile(r"^(SDL2?/|SDL[_.]|fluidsynth|mpeg2dec/|mpeg2\.h|sane/|cups/|gtk/|gdk/|glib|epoxy/|X11/)")
SOURCES = (".c", ".cc", ".cpp", ".h", ".hpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def sources(root):
    for layer in LAYERS:
        top = os.path.join(root, layer)
        for folder, dirs, files in os.walk(top):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCES):
                    yield layer, os.path.join(folder, name)


def target_folder(root, path, included):
    """The project folder a quoted include names, or None outside the layers."""
    first = included.split("/", 1)[0]
    if "/" in included and first in LAYERS + ("tests", "bench", "fuzz", "sampledata"):
        return first
    # Anything else is found beside the including file.
    full = os.path.normpath(os.path.join(os.path.dirname(path), included))
    rel = os.path.relpath(full, root)
    if rel.startswith(".."):
        return None
    return rel.split(os.sep, 1)[0] if os.sep in rel else None


def check(root):
    problems = []
    for layer, path in sources(root):
        rel = os.path.relpath(path, root)
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, included = m.groups()
                if kind == "<":
                    if layer != "platform" and PLATFORM_ONLY.match(included):
                        problems.append(f"{rel}:{number}: includes <{included}>: only platform/ includes system libraries")
                    continue
                folder = target_folder(root, path, included)
                if folder is not None and folder not in ALLOWED[layer]:
                    may = ", ".join(sorted(ALLOWED[layer]))
                    problems.append(f'{rel}:{number}: includes "{included}": {layer}/ may include only {may}')
    return problems


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the layering")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
