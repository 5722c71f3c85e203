#!/usr/bin/env bash
# Runs every benchmark program of the optimised build: the bench_* executables, not the build's folders of the same
# prefix (bench_*_autogen) nor the helper programs that a benchmark starts itself (bare_window).
set -euo pipefail
# Benchmarks measure work, not a screen: every program (and what it starts) draws offscreen, so the run needs no
# display and a machine with one gives the same figures.
export QT_QPA_PLATFORM=offscreen
build_dir=${1:-build-bench}

# The signed-in start-up keeps its session in a Secret Service: a private session bus with a throw-away, unlocked
# keyring, as the tests have, so nothing touches the user's own keyring.
inner() {
  if command -v gnome-keyring-daemon >/dev/null; then
    eval "$(printf 'pelko-bench\n' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
    export GNOME_KEYRING_CONTROL 2>/dev/null || true
  fi
  status=0
  for program in "$build_dir"/bench/bench_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    echo "== $(basename "$program")"
    "$program" "$@" || status=1
  done
  return $status
}
export -f inner
export build_dir

if [ -z "${PELKO_IN_BENCH_BUS:-}" ] && command -v dbus-run-session >/dev/null; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  # The keyring daemon keeps its files under HOME: a scratch one.
  PELKO_IN_BENCH_BUS=1 HOME="$scratch" XDG_DATA_HOME="$scratch/.local/share" XDG_RUNTIME_DIR="$scratch" \
    dbus-run-session -- bash -c 'inner "$@"' bash "${@:2}"
  exit $?
fi
inner "${@:2}"
