#!/usr/bin/env bash
# Plays the browser build (build/web, from scripts/web.sh) in headless
# Chromium: tests/web/browser_test.mjs. Installs Chromium (Debian's) and
# playwright-core (npm, into build/web-test; it drives the installed Chromium
# and downloads no browser of its own) when missing.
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
modules="$root/build/web-test"
if [[ ! -d $modules/node_modules/playwright-core ]]; then
  mkdir -p "$modules"
  echo '{ "private": true }' >"$modules/package.json"
  (cd "$modules" && npm install --no-audit --no-fund --no-package-lock playwright-core@1 >/dev/null)
fi
export NODE_PATH="$modules/node_modules${NODE_PATH:+:$NODE_PATH}"
exec node "$root/tests/web/browser_test.mjs" "$root/build/web" "$root/data/input"
