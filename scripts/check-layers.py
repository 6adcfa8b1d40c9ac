#!/usr/bin/env python3
"""Checks that every include under src/ goes the way the layers allow.

Usage: scripts/check-layers.py [SRC_DIR]   (src/ of this checkout by default)

Each folder right under src/ is a layer. A file may include its own layer's
headers and those of the layers listed for it below; anything else is
reported as FILE:LINE: the include and the rule it breaks, and the check
fails (exit 1). A folder the table does not know fails too, so a new
subsystem is placed in the layers before it grows. docs/architecture.md
draws the same table.
"""

import os
import re
import sys

ENGINE = "engine"
# The game's subsystems, and what each may use besides the engine. The
# presentation (world, hud) knows the engine alone; the subsystems call
# across where the game does. Two pairs know each other: flow and player
# (the level flow drives the game manager, and the game manager ends
# levels), and flow and story (the story shows its hints and subtitles
# through the UI manager, whose hint steps aside while a dialogue or a
# cutscene plays).
GAME = {
    "world": set(),
    "hud": set(),
    "ads": {"hud"},
    "flow": {"ads", "player", "story"},
    "player": {"ads", "flow"},
    "story": {"flow", "player"},
    "minigames": {"flow", "player"},
    # The director judges played levels: it reads the game's components,
    # the scenery, the HUD's layout and the frame reports.
    "direct": {"flow", "player", "story", "minigames", "hud", "world"},
}
# The front end draws the world and the HUD (and reports on its frames
# through the HUD's frame reports).
FRONTEND = {"world", "hud"}

ALLOWED = {ENGINE: set()}
for layer, uses in GAME.items():
    ALLOWED[layer] = {ENGINE} | uses
# The editor's model knows the engine alone; its panels are the front end's.
ALLOWED["editor"] = {ENGINE}
ALLOWED["frontend"] = {ENGINE, "editor"} | FRONTEND
# The program: command line, choice of services, the window or none.
ALLOWED["app"] = set(ALLOWED) | {"frontend", "app"}

# Files right under src/ that hold no code of a layer.
LOOSE_FILES = {"game_anchor.cpp"}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
SOURCE = (".h", ".hpp", ".cpp", ".cc", ".inl")


def check(src):
    problems = []
    for top in sorted(os.listdir(src)):
        path = os.path.join(src, top)
        if os.path.isfile(path):
            if top not in LOOSE_FILES and top.endswith(SOURCE):
                problems.append(f"{os.path.join('src', top)}: a source outside every layer")
            continue
        if top not in ALLOWED:
            problems.append(f"src/{top}/: a folder in no layer (add it to scripts/check-layers.py)")
            continue
        for root, _, files in os.walk(path):
            for name in sorted(files):
                if not name.endswith(SOURCE):
                    continue
                file = os.path.join(root, name)
                shown = os.path.join("src", os.path.relpath(file, src))
                with open(file, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or "/" not in m.group(1):
                            continue
                        target = m.group(1).split("/", 1)[0]
                        if target not in ALLOWED or target == top:
                            continue  # a library's header, or its own layer
                        if target not in ALLOWED[top]:
                            problems.append(
                                f'{shown}:{number}: includes "{m.group(1)}": '
                                f"{top}/ may not include {target}/"
                            )
    return problems


def main(argv):
    src = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    if not os.path.isdir(src):
        print(f"check-layers: no folder {src}", file=sys.stderr)
        return 2
    problems = check(src)
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"check-layers: {len(problems)} include(s) against the layers", file=sys.stderr)
        return 1
    print("check-layers: every include goes the way the layers allow")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
