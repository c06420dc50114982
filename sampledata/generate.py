#!/usr/bin/env python3
"""Writes the sample data tree the game plays on.

Independent of the game's code: every file format is written here by its own
writer (sampledata/formats), and every area of the tree by a content module
(sampledata/content), run in name order. Output is deterministic: fixed
seeds, no time stamps, the same bytes on every run.
"""
import argparse
import importlib
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from formats.tree import datatree  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True, help="folder of the data tree")
    ap.add_argument("--only", action="append", help="run only these content modules")
    args = ap.parse_args()
    tree = datatree(pathlib.Path(args.out))
    names = sorted(p.stem for p in (HERE / "content").glob("*.py") if not p.stem.startswith("_"))
    for name in names:
        if args.only and name not in args.only:
            continue
        mod = importlib.import_module("content." + name)
        mod.generate(tree)
    tree.finish()


if __name__ == "__main__":
    main()
