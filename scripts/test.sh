#!/usr/bin/env bash
# Sets up a fresh machine, builds the debug preset and runs the whole test suite.
# Usage: scripts/test.sh [preset]   (debug by default; asan, tsan, release, clang)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-debug}"
scripts/setup.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
