#!/usr/bin/env bash
# Starts one of the suite's programs with what it needs from its surroundings:
# a display (a virtual one when none is set), a private runtime folder, and, for root only, the web
# engine's sandbox switched off (it refuses to run as root otherwise).
#   launch.sh PROGRAM [ARGS...]
set -uo pipefail

program=$1
shift

if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tessarine-runtime.XXXXXX")
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi

xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$displayfile" ] && break
    sleep 0.05
  done
  if [ ! -s "$displayfile" ]; then
    echo "launch.sh: could not start a virtual display (Xvfb)" >&2
    rm -f "$displayfile"
    exit 1
  fi
  export DISPLAY=":$(head -n1 "$displayfile")"
  rm -f "$displayfile"
  echo "No display found: running on the virtual display $DISPLAY" >&2
fi

"$program" "$@"
exit $?
