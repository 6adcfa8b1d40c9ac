#!/usr/bin/env bash
# Sets up a fresh machine, builds the debug preset and runs the whole test suite.
# Usage: scripts/test.sh [preset [ctest options...]]   (debug by default; asan,
#        tsan, release, clang; e.g. scripts/test.sh debug -R Walkthrough)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-debug}"
scripts/setup.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset" "${@:2}"
