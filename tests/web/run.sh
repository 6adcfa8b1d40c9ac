#!/usr/bin/env bash
# Plays the browser build (build/web, from scripts/web.sh) in headless
# Chromium: tests/web/browser_test.mjs. Installs Chromium (Debian's) and
# playwright-core (npm, pinned by tests/web/package-lock.json, into
# build/web-test; it drives the installed Chromium and downloads no browser of
# its own) when missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
if [[ ! -f $root/build/web/index.wasm ]]; then
  echo "web test: build/web is not built (scripts/web.sh)" >&2
  exit 1
fi
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
missing=()
command -v "${ORV_CHROMIUM:-chromium}" >/dev/null 2>&1 || missing+=(chromium)
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if ((${#missing[@]})); then
  echo "web test: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The one npm package, at the exact version in tests/web/package-lock.json
# (the last release that runs on Debian's Node.js 18), installed with `npm ci`
# into build/web-test; reinstalled whenever the lockfile changes.
node_major="$(node -p 'process.versions.node.split(".")[0]')"
if ((node_major < 18)); then
  echo "web test: Node.js 18 or newer is needed, found $(node --version)" >&2
  exit 1
fi
modules="$root/build/web-test"
if ! cmp -s "$root/tests/web/package-lock.json" "$modules/package-lock.json" ||
  [[ ! -d $modules/node_modules/playwright-core ]]; then
  rm -rf "$modules"
  mkdir -p "$modules"
  cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$modules/"
  echo "web test: installing playwright-core $(node -p "require('$root/tests/web/package.json').dependencies['playwright-core']") with npm ci"
  (cd "$modules" && npm ci --no-audit --no-fund >/dev/null)
fi
export NODE_PATH="$modules/node_modules${NODE_PATH:+:$NODE_PATH}"
exec node "$root/tests/web/browser_test.mjs" "$root/build/web" "$root/data/input"
