#!/usr/bin/env bash
# Starts Pelko; with no display at hand it runs under a virtual one (xvfb-run), so `make run` works anywhere.
set -euo pipefail
program=${1:-build/bin/pelko}
shift || true
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
fi
echo "No display found: starting Pelko under xvfb-run."
exec xvfb-run -a -s "-screen 0 1600x1000x24" "$program" "$@"
