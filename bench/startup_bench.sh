#!/usr/bin/env bash
# Start-up to start page loaded: tessmain against a bare web view program loading the same page,
# each started ROUNDS times in turn on one virtual display. Prints the medians and their ratio
# (goal: at most 1.1), and the peak memory of each with their ratio (goal: at most 1.1).
#   bench/startup_bench.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
rounds=${2:-7}
build=$(cd "$build" && pwd)

tessmain=$build/bin/tessmain
bare=$build/bench/startup_bare
page=$build/bin/vantiro.htm
for f in "$tessmain" "$bare" "$page"; do
  [ -e "$f" ] || { echo "startup_bench: $f is missing; build first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tess-startup.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
unset DBUS_SESSION_BUS_ADDRESS

# Milliseconds one run takes, or fails the bench when the program does not end with 0.
run_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || { echo "startup_bench: '$*' failed" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

inner() {
  local t_main=() t_bare=()
  # One unmeasured start of each warms the file cache.
  run_ms "$tessmain" --exit-when-loaded >/dev/null
  run_ms "$bare" "$page" >/dev/null
  for _ in $(seq "$rounds"); do
    t_main+=("$(run_ms "$tessmain" --exit-when-loaded)")
    t_bare+=("$(run_ms "$bare" "$page")")
  done
  local m b
  m=$(printf '%s\n' "${t_main[@]}" | median)
  b=$(printf '%s\n' "${t_bare[@]}" | median)
  echo "start-up to start page loaded, median of $rounds:"
  echo "  tessmain            ${m} ms"
  echo "  bare web view       ${b} ms"
  awk -v m="$m" -v b="$b" 'BEGIN { printf "  ratio tessmain/bare %.2f (goal <= 1.10)\n", m / b }'
  # Peak resident memory of each program's own process (the web engine's helpers not counted).
  local pm pb
  pm=$(/usr/bin/time -f '%M' "$tessmain" --exit-when-loaded 2>&1 >/dev/null | tail -n1)
  pb=$(/usr/bin/time -f '%M' "$bare" "$page" 2>&1 >/dev/null | tail -n1)
  echo "  peak memory tessmain $((pm / 1024)) MB, bare web view $((pb / 1024)) MB"
  awk -v m="$pm" -v b="$pb" 'BEGIN { printf "  memory ratio %.2f (goal <= 1.10)\n", m / b }'
}

if [ "${1:-}" = "--inner" ]; then shift; fi
export -f run_ms median inner
export tessmain bare page rounds
exec bash "$here/../scripts/launch.sh" bash -c inner
