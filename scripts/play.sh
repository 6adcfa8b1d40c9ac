#!/usr/bin/env bash
# Sets up a fresh machine, builds the release preset and starts the game.
# Extra arguments go to `orv play` (e.g. --input FILE --screenshot 3:shot.png).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release
cmake --build --preset release
exec build/release/orv play "$@"
