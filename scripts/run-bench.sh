#!/usr/bin/env bash
# Runs every benchmark program of the optimised build: the bench_* executables, not the build's folders of the same
# prefix (bench_*_autogen) nor the helper programs that a benchmark starts itself (bare_window).
set -euo pipefail
# Benchmarks measure work, not a screen: every program (and what it starts) draws offscreen, so the run needs no
# display and a machine with one gives the same figures.
export QT_QPA_PLATFORM=offscreen
build_dir=${1:-build-bench}
status=0
for program in "$build_dir"/bench/bench_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" || status=1
done
exit $status
