#!/usr/bin/env python3
"""scripts/checklayers.py on a temporary copy of the layers' sources: the
copy as it is passes; a planted include against the layering fails, naming
the file, the line and the include; includes the rule allows still pass."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "checklayers.py")
LAYERS = ("platform", "engine", "scene", "game", "tools")


def copy_layers(tmp):
    for layer in LAYERS:
        src = os.path.join(ROOT, layer)
        if os.path.isdir(src):
            shutil.copytree(src, os.path.join(tmp, layer))


def plant(tmp, rel, line):
    """Puts line first in rel (made when missing)."""
    path = os.path.join(tmp, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    old = ""
    if os.path.exists(path):
        with open(path) as f:
            old = f.read()
    with open(path, "w") as f:
        f.write(line + "\n" + old)


def run_check(tmp):
    r = subprocess.run([sys.executable, CHECK, tmp], capture_output=True, text=True)
    return r.returncode, r.stdout


class checklayers(unittest.TestCase):
    def layers(self):
        tmp = tempfile.TemporaryDirectory(prefix="dornlayers.")
        self.addCleanup(tmp.cleanup)
        copy_layers(tmp.name)
        return tmp.name

    def test_thecopyasitispasses(self):
        self.assertEqual(run_check(self.layers()), (0, ""))

    def test_aplantedincludeagainstthelayeringfails(self):
        cases = [
            ("engine/screen.cpp", '#include "game/configvars.h"', 'engine/screen.cpp:1: includes "game/configvars.h"'),
            ("engine/raster.h", '#include "scene/body.h"', 'engine/raster.h:1: includes "scene/body.h"'),
            ("scene/tree.cpp", '#include "game/states.h"', 'scene/tree.cpp:1: includes "game/states.h"'),
            ("platform/window.cpp", '#  include "engine/window.h"', 'platform/window.cpp:1: includes "engine/window.h"'),
            ("engine/drawbody.cpp", '#include "../scene/tree.h"', 'engine/drawbody.cpp:1: includes "../scene/tree.h"'),
            ("engine/window.cpp", '#include "tests/support/testsupport.h"', 'includes "tests/support/testsupport.h"'),
            ("tools/config/main.cpp", '#include "game/gamemain.h"', 'tools/config/main.cpp:1: includes "game/gamemain.h"'),
            ("engine/sound.cpp", "#include <SDL.h>", "engine/sound.cpp:1: includes <SDL.h>"),
            ("scene/jpeg.cpp", "#include <gtk/gtk.h>", "scene/jpeg.cpp:1: includes <gtk/gtk.h>"),
        ]
        for rel, line, want in cases:
            with self.subTest(rel=rel, line=line):
                tmp = self.layers()
                plant(tmp, rel, line)
                rc, out = run_check(tmp)
                self.assertEqual(rc, 1)
                self.assertIn(want, out)
                self.assertEqual(out.count(": includes "), 1, out)

    def test_includesdownthelayerspass(self):
        tmp = self.layers()
        for rel, line in [
            ("game/menus.cpp", '#include "scene/tree.h"'),
            ("game/main/dorn.cpp", '#include "platform/window.h"'),
            ("scene/lws.cpp", '#include "engine/drawbody.h"'),
            ("tools/config/main.cpp", '#include "engine/screen.h"'),
            ("engine/raster.cpp", '#include "bodyrec.h"'),
            ("platform/window.cpp", "#include <SDL.h>"),
        ]:
            plant(tmp, rel, line)
        self.assertEqual(run_check(tmp), (0, ""))


if __name__ == "__main__":
    unittest.main()
