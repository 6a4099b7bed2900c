#!/usr/bin/env bash
# Start-up to start page loaded with 50,000 stored messages (2-20 KB, listed in the index as the
# mail check lists them) against the same program with an empty store, started ROUNDS times in
# turn on one virtual display. Each store has an application folder of its own (the program's
# folder, linked file by file) and a settings file of its own. Prints the medians and their ratio
# (goal: at most 1.1).
#   bench/startup_store_bench.sh [BUILD_DIR] [ROUNDS] [COUNT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
rounds=${2:-7}
count=${3:-50000}
build=$(cd "$build" && pwd)

for f in "$build/bin/tessmain" "$build/bench/bench_mail_store"; do
  [ -e "$f" ] || { echo "startup_store_bench: $f is missing; build first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tess-store.XXXXXX")
trap 'rm -rf "$work"' EXIT
unset DBUS_SESSION_BUS_ADDRESS
for kind in empty full; do
  mkdir -p "$work/$kind/config/vantiro" "$work/$kind/data" "$work/$kind/cache"
  # The program finds its files beside itself: a folder of links to the built ones.
  cp -al "$build/bin" "$work/$kind/app"
done
echo "generating $count stored messages ..." >&2
"$build/bench/bench_mail_store" --fill "$work/full/config/vantiro/settings.sqlite3" "$work/full/app/mail" "$count"
# The empty store's settings file exists too, so that both starts open one.
"$build/bench/bench_mail_store" --fill "$work/empty/config/vantiro/settings.sqlite3" "$work/empty/app/mail" 0

run_ms() {
  local kind=$1 start end
  start=$(date +%s%N)
  XDG_CONFIG_HOME=$work/$kind/config XDG_DATA_HOME=$work/$kind/data XDG_CACHE_HOME=$work/$kind/cache \
    "$work/$kind/app/tessmain" --exit-when-loaded >/dev/null 2>&1 ||
    { echo "startup_store_bench: tessmain ($kind) failed" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

inner() {
  local t_full=() t_empty=()
  run_ms full >/dev/null
  run_ms empty >/dev/null
  for _ in $(seq "$rounds"); do
    t_full+=("$(run_ms full)")
    t_empty+=("$(run_ms empty)")
  done
  local f e
  f=$(printf '%s\n' "${t_full[@]}" | median)
  e=$(printf '%s\n' "${t_empty[@]}" | median)
  echo "start-up to start page loaded, median of $rounds:"
  echo "  with $count stored messages  ${f} ms"
  echo "  with an empty store          ${e} ms"
  awk -v f="$f" -v e="$e" 'BEGIN { printf "  ratio full/empty %.2f (goal <= 1.10)\n", f / e }'
}

export -f run_ms median inner
export work rounds count
exec bash "$here/../scripts/launch.sh" bash -c inner
