#!/usr/bin/env bash
# Runs one test program in a world of its own: a fresh settings folder, runtime folder, home and
# application folder, so that no test touches a user's real settings or mail.
#   run-test.sh offscreen PROGRAM [ARGS...]   Qt's offscreen platform
#   run-test.sh xvfb PROGRAM [ARGS...]        a private virtual X display
set -uo pipefail

mode=$1
shift

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tess-test.XXXXXX")
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

mkdir -p "$tmp/config" "$tmp/runtime" "$tmp/home" "$tmp/app"
chmod 700 "$tmp/runtime"
export XDG_CONFIG_HOME="$tmp/config"
export XDG_RUNTIME_DIR="$tmp/runtime"
export XDG_DATA_HOME="$tmp/home/.local/share"
export XDG_CACHE_HOME="$tmp/home/.cache"
export HOME="$tmp/home"
export TESS_TEST_APP_DIR="$tmp/app"
# The web engine refuses to run as root with its sandbox on; only tests and launch scripts turn it off.
export QTWEBENGINE_DISABLE_SANDBOX=1
unset DBUS_SESSION_BUS_ADDRESS

case "$mode" in
  offscreen)
    export QT_QPA_PLATFORM=offscreen
    ;;
  xvfb)
    : >"$tmp/display"
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
      [ -s "$tmp/display" ] && break
      sleep 0.05
    done
    if [ ! -s "$tmp/display" ]; then
      echo "run-test.sh: Xvfb did not start" >&2
      exit 1
    fi
    export DISPLAY=":$(head -n1 "$tmp/display")"
    export QT_QPA_PLATFORM=xcb
    ;;
  *)
    echo "run-test.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac

"$@"
exit $?
