#!/usr/bin/env python3
"""The layering check passes on the tree as it is and fails, naming the file,
the line and the include, on a wrong include planted in a copy of it."""

import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "check-layers.py")


def run(src):
    return subprocess.run([sys.executable, SCRIPT, src], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="orv-layers-")
        self.addCleanup(shutil.rmtree, self.tmp)
        self.src = self.copy("tree")

    def copy(self, name):
        src = os.path.join(self.tmp, name, "src")
        shutil.copytree(os.path.join(ROOT, "src"), src)
        return src

    def plant(self, src, file, include):
        path = os.path.join(src, file)
        with open(path, encoding="utf-8") as f:
            lines = f.readlines()
        # After the file's first line, so the line number is known.
        lines.insert(1, include + "\n")
        with open(path, "w", encoding="utf-8") as f:
            f.writelines(lines)

    def test_the_tree_as_it_is_passes(self):
        r = run(self.src)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_a_planted_include_against_the_layers_fails_naming_it(self):
        cases = [
            # the engine knows nothing of ours
            ("engine/Engine.cpp", '#include "flow/Level.h"', "engine/ may not include flow/"),
            ("engine/Engine.cpp", "#include <hud/HudLayout.h>", "engine/ may not include hud/"),
            # the presentation knows the engine alone
            ("world/Building.cpp", '#include "player/GameManager.h"',
             "world/ may not include player/"),
            # no game code reaches the front end or the program
            ("story/DialogueManager.cpp", '#include "frontend/HudRenderer.h"',
             "story/ may not include frontend/"),
            ("ads/QRXAdsManager.cpp", '#include "app/Options.h"', "ads/ may not include app/"),
            # the front end draws; it does not run the game
            ("frontend/Play.cpp", '#include "story/DialogueManager.h"',
             "frontend/ may not include story/"),
        ]
        for i, (file, include, rule) in enumerate(cases):
            with self.subTest(file=file, include=include):
                src = self.copy(f"case{i}")
                self.plant(src, file, include)
                r = run(src)
                self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
                target = include.split(None, 1)[1][1:-1]
                self.assertIn(f'src/{file}:2: includes "{target}": {rule}', r.stderr)
                self.assertIn("1 include(s) against the layers", r.stderr)

    def test_a_folder_in_no_layer_fails(self):
        os.mkdir(os.path.join(self.src, "weather"))
        with open(os.path.join(self.src, "weather", "Rain.cpp"), "w") as f:
            f.write('#include "engine/Engine.h"\n')
        r = run(self.src)
        self.assertEqual(r.returncode, 1)
        self.assertIn("src/weather/: a folder in no layer", r.stderr)


class ArchitecturePage(unittest.TestCase):
    def test_the_page_draws_the_table_the_check_holds(self):
        loader_spec = importlib.util.spec_from_file_location("check_layers", SCRIPT)
        layers = importlib.util.module_from_spec(loader_spec)
        loader_spec.loader.exec_module(layers)
        with open(os.path.join(ROOT, "docs", "architecture.md"), encoding="utf-8") as f:
            rows = re.findall(r"^\| `(\w+)/` \|.*\| ([^|]+) \|$", f.read(), re.MULTILINE)
        documented = {}
        for layer, uses in rows:
            uses = uses.strip()
            if uses == "nothing of ours":
                documented[layer] = set()
            elif uses == "everything":
                documented[layer] = set(layers.ALLOWED) - {layer}
            else:
                documented[layer] = {u.strip() for u in uses.split(",")}
        held = {layer: uses - {layer} for layer, uses in layers.ALLOWED.items()}
        self.assertEqual(documented, held)


if __name__ == "__main__":
    unittest.main()
