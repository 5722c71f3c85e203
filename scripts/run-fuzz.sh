#!/usr/bin/env bash
# Runs the fuzz drivers of a build folder for many inputs per reader (`make fuzz`: the sanitizer build, 100,000).
# The inputs are the same on every run; PELKO_FUZZ_SEED picks another sequence. A failing input is kept under
# <build>/test-artifacts/fuzz/. Further arguments go to tst_fuzz, e.g. one reader: `mutatedInputs:calendar-file`.
set -euo pipefail
build_dir=${1:-build-fuzz}
inputs=${2:-100000}
shift $(( $# < 2 ? $# : 2 ))
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false'
# A reader's whole run is one test function: QtTest's limit is raised to a day, the hang limit per input stays.
export QTEST_FUNCTION_TIMEOUT=86400000
export PELKO_FUZZ_INPUTS="$inputs"
# Qt and the system's libraries keep some memory to the end on purpose; the drivers look for crashes and overruns.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# QtTest's crash handler would take a stack overflow on the overflowed stack and end the program before the
# sanitizer's report (and the driver's copy of the input): the sanitizer's own handler reports every crash here.
if command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- "$build_dir/tests/tst_fuzz" -nocrashhandler "$@"
fi
exec "$build_dir/tests/tst_fuzz" -nocrashhandler "$@"
