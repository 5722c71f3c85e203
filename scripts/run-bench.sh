#!/usr/bin/env bash
# Runs every benchmark program of the optimised build: the bench_* executables, not the build's folders of the same
# prefix (bench_*_autogen) nor the helper programs that a benchmark starts itself (bare_window).
set -euo pipefail
build_dir=${1:-build-bench}
status=0
for program in "$build_dir"/bench/bench_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" || status=1
done
exit $status
