#!/usr/bin/env bash
# Builds the fuzz preset and runs each fuzzer for RUNS executions (default
# 20000), starting from small seeds: fuzz/seeds, the scene files of
# tests/fixtures up to 2 KB, the configs and input scripts of data/. Inputs
# are capped in size, so that executions stay cheap and mutations stay near
# the format. Findings land in build/fuzz/findings.
# Usage: fuzz/run.sh [RUNS [TARGET...]]   TARGET: scene settings ads build_settings input_script
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20000}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(scene settings ads build_settings input_script)

scripts/setup.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]/#/fuzz_}"

for t in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$t
  mkdir -p "$corpus" build/fuzz/findings
  case $t in
    # Includes in scene seeds resolve in fuzz/scenes, whose parts are tiny too.
    scene) seeds=$(find fuzz/seeds/scene -name '*.json'; find tests/fixtures -name '*.json' -size -3k)
      max_len=4096 ;;
    settings) seeds=$(find fuzz/seeds/settings -type f) max_len=1024 ;;
    ads) seeds=$(find data -maxdepth 1 -name 'ads*.json') max_len=4096 ;;
    build_settings) seeds=$(find data -maxdepth 1 -name 'build_settings*.json') max_len=2048 ;;
    input_script) seeds=$(find fuzz/seeds/input_script data/input tests/fixtures -name '*.txt' -size -8k)
      max_len=4096 ;;
    *) echo "fuzz: unknown target $t" >&2; exit 2 ;;
  esac
  for s in $seeds; do cp -n "$s" "$corpus/seed-$(echo "$s" | tr '/' '_')"; done
  dict=()
  [[ $t == input_script ]] || dict=(-dict=fuzz/scene.dict)
  echo "fuzz: $t, $runs runs"
  status=0
  build/fuzz/fuzz/fuzz_"$t" "${dict[@]}" -runs="$runs" -max_len="$max_len" -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix=build/fuzz/findings/"$t"- -print_final_stats=1 \
    "$corpus" >build/fuzz/"$t".log 2>&1 || status=$?
  grep -E 'stat::number_of_executed_units|stat::average_exec_per_sec|ERROR|SUMMARY' \
    build/fuzz/"$t".log || true
  if ((status != 0)); then
    echo "fuzz: $t found a problem (see build/fuzz/$t.log and build/fuzz/findings)" >&2
    exit 1
  fi
done
