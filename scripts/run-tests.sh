#!/usr/bin/env bash
# Runs every test through ctest inside a private session bus with an unlocked, throw-away keyring, so tests of
# key storage talk to a real Secret Service and nothing touches the user's own keyring. A private PulseAudio whose
# default source is a null source (endless silence) lets the capture tests record through the real audio stack, and
# its null sink lets the player play through it.
set -euo pipefail
build_dir=${1:-build}
jobs=$(nproc 2>/dev/null || echo 2)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# No test may reach the desktop's opener (a developer's browser would open the tests' addresses). An xdg-open first
# on PATH stands in for the desktop's: it records each call and answers as xdg-open does on a machine without a
# desktop, and any call fails the run. It also gives every machine the case a desktop has, where the program finds
# an xdg-open to run.
mkdir -p "$scratch/bin"
cat >"$scratch/bin/xdg-open" <<'STANDIN'
#!/bin/sh
printf '%s\n' "$*" >>"$PELKO_DESKTOP_OPENS"
echo "xdg-open: no method available for opening '$1'" >&2
exit 3
STANDIN
chmod +x "$scratch/bin/xdg-open"
export PELKO_DESKTOP_OPENS="$scratch/desktop-opens.log"
export PATH="$scratch/bin:$PATH"

inner() {
  export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" XDG_CONFIG_HOME="$scratch/home/.config"
  export XDG_RUNTIME_DIR="$scratch/runtime"
  mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  if command -v gnome-keyring-daemon >/dev/null; then
    eval "$(printf 'pelko-test\n' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
    export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true
  fi
  if command -v pulseaudio >/dev/null; then
    pulseaudio --daemonize=yes --exit-idle-time=-1 -n --log-target=stderr \
      --load="module-native-protocol-unix auth-anonymous=1" \
      --load="module-null-source source_name=pelko_null" \
      --load="module-null-sink sink_name=pelko_out" 2>"$scratch/pulseaudio.log" \
      && pactl set-default-source pelko_null 2>/dev/null || true
  fi
  status=0
  ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" || status=$?
  pulseaudio --kill 2>/dev/null || true
  if [ -s "$PELKO_DESKTOP_OPENS" ]; then
    echo "Tests reached the desktop's opener (xdg-open) $(wc -l <"$PELKO_DESKTOP_OPENS") times:" >&2
    cat "$PELKO_DESKTOP_OPENS" >&2
    status=1
  fi
  return $status
}
export -f inner
export build_dir jobs scratch

if [ -z "${PELKO_IN_TEST_BUS:-}" ] && command -v dbus-run-session >/dev/null; then
  PELKO_IN_TEST_BUS=1 exec dbus-run-session -- bash -c inner
fi
inner
