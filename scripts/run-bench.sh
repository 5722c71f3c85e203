#!/usr/bin/env bash
# Runs every benchmark program of the optimised build.
set -euo pipefail
build_dir=${1:-build-bench}
status=0
for program in "$build_dir"/bench/bench_*; do
  [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" || status=1
done
exit $status
