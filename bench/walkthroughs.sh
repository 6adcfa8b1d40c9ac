#!/usr/bin/env bash
# Each level's win walkthrough, headless: the CPU it takes per second of game
# time, and what its frames cost to draw on a phone's screen.
# Usage: bench/walkthroughs.sh [orv binary] [runs]   (build/release/orv, 5)
# One row a level: its first win walkthrough that starts in the gameplay
# scene.
#
# CPU: the median over the runs of user + system seconds (/usr/bin/time),
# divided by the game seconds played. Drawing: one more run with
# --draw-budget, which plans a frame twice a game second as an 844x390
# screen draws it; the largest and the mean draw calls and triangles of
# those frames, and the largest of what one draw call an item would have
# cost (the renderer before batching and culling). A binary without
# --draw-budget prints the CPU columns only.
set -euo pipefail
cd "$(dirname "$0")/.."
orv="${1:-build/release/orv}"
runs="${2:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf '%-5s %6s %7s %9s | %-11s %-15s %-14s\n' level game_s cpu_s ms/game_s \
  "draw calls" "triangles" "one per item"
done_levels=" "
for script in data/input/level*_win.txt; do
  level="$(head -1 "$script" | sed -n 's/.*level=\([0-9]*\).*/\1/p')"
  # A level's first win played from the gameplay scene (those from the
  # splash, for a skip by an ad, play more than the level).
  if head -1 "$script" | grep -q 'scene=' || [[ $done_levels == *" $level "* ]]; then continue; fi
  done_levels+="$level "
  seconds="$(head -1 "$script" | sed -n 's/.*seconds=\([0-9.]*\).*/\1/p')"
  fresh() {
    rm -rf "$work/data"
    mkdir -p "$work/data"
    echo "{\"SelectedLevel\": $level, \"UnlockedLevels\": $((level + 1))}" >"$work/data/settings.json"
  }
  play() {
    "$orv" run --scenes data/scenes --scene Gameplay --data-dir "$work/data" \
      --seconds "$seconds" --input "$script" "$@"
  }
  cpu=()
  for ((i = 0; i < runs; ++i)); do
    fresh
    /usr/bin/time -f '%U %S' -o "$work/time" "$orv" run --scenes data/scenes --scene Gameplay \
      --data-dir "$work/data" --seconds "$seconds" --input "$script" >"$work/out" 2>/dev/null
    cpu+=("$(awk '{print $1 + $2}' "$work/time")")
  done
  frames="$(sed -n 's/^run: \([0-9]*\) frames.*/\1/p' "$work/out")"
  median="$(printf '%s\n' "${cpu[@]}" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')"
  draws=""
  fresh
  if play --draw-budget --state "$work/state.json" >/dev/null 2>&1; then
    draws="$(python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))["systems"]["drawBudget"]
c, t, u = d["drawCalls"], d["triangles"], d["unbatched"]
print("| %3d (%4.1f)  %7d (%6d)  %5d %7d" % (c["max"], c["mean"], t["max"], t["mean"],
      u["drawCalls"]["max"], u["triangles"]["max"]))' "$work/state.json")"
  fi
  awk -v l="$level" -v f="$frames" -v c="$median" -v d="$draws" \
    'BEGIN {g = f / 60; printf "%-5s %6.1f %7.2f %9.2f %s\n", l, g, c, 1000 * c / g, d}'
done
