#!/usr/bin/env bash
# Get and put of one large file on a loopback FTP server (tests/servers/ftp_server.py): the suite's
# FTP control (bench/ftp_transfer) against curl's command-line client, ROUNDS times each in turn.
# Prints the median seconds and peak memory of each and the throughput ratio (goal: at least 0.9).
#   bench/ftp_bench.sh [BUILD_DIR] [SIZE_MB] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
size_mb=${2:-512}
rounds=${3:-3}
build=$(cd "$build" && pwd)
ours=$build/bench/ftp_transfer
server=$here/../tests/servers/ftp_server.py
for f in "$ours" /usr/bin/curl /usr/bin/time; do
  [ -x "$f" ] || { echo "ftp_bench: $f is missing" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tess-ftpbench.XXXXXX")
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/anon" "$work/local"
user=bench
pass=bench-pass
head -c "$((size_mb * 1024 * 1024))" /dev/urandom >"$work/home/big.bin"
cp "$work/home/big.bin" "$work/local/up.bin"

# Debian's interpreter: its modules (pyftpdlib) are not in other installations.
/usr/bin/python3 "$server" --home "$work/home" --anon "$work/anon" --user "$user" --password "$pass" \
  >"$work/server.out" 2>/dev/null &
pid=$!
for _ in $(seq 100); do
  grep -q '^PORT ' "$work/server.out" 2>/dev/null && break
  sleep 0.1
done
port=$(awk '/^PORT /{print $2}' "$work/server.out")
[ -n "$port" ] || { echo "ftp_bench: the server did not start" >&2; exit 1; }
url=ftp://127.0.0.1:$port

# Each run prints "seconds peak_kB"; the time is the transfer alone, without connecting and log-on.
ref_get() {
  /usr/bin/time -f '%M' -o "$work/mem" curl -s -S -u "$user:$pass" -o "$work/local/curl.bin" \
    -w '%{time_total} %{time_pretransfer}\n' "$url/big.bin" >"$work/t"
  awk '{printf "%.3f ", $1 - $2}' "$work/t"; cat "$work/mem"
  cmp -s "$work/home/big.bin" "$work/local/curl.bin" || { echo "ftp_bench: curl get differs" >&2; exit 1; }
  rm -f "$work/local/curl.bin"
}
ref_put() {
  /usr/bin/time -f '%M' -o "$work/mem" curl -s -S -u "$user:$pass" -T "$work/local/up.bin" \
    -w '%{time_total} %{time_pretransfer}\n' "$url/curl-up.bin" >"$work/t"
  awk '{printf "%.3f ", $1 - $2}' "$work/t"; cat "$work/mem"
  cmp -s "$work/local/up.bin" "$work/home/curl-up.bin" || { echo "ftp_bench: curl put differs" >&2; exit 1; }
  rm -f "$work/home/curl-up.bin"
}
ours_get() {
  /usr/bin/time -f '%M' -o "$work/mem" "$ours" get "127.0.0.1:$port" "$user" "$pass" big.bin \
    "$work/local/ours.bin" >"$work/t"
  printf '%s ' "$(cat "$work/t")"; cat "$work/mem"
  cmp -s "$work/home/big.bin" "$work/local/ours.bin" || { echo "ftp_bench: our get differs" >&2; exit 1; }
  rm -f "$work/local/ours.bin"
}
ours_put() {
  /usr/bin/time -f '%M' -o "$work/mem" "$ours" put "127.0.0.1:$port" "$user" "$pass" ours-up.bin \
    "$work/local/up.bin" >"$work/t"
  printf '%s ' "$(cat "$work/t")"; cat "$work/mem"
  cmp -s "$work/local/up.bin" "$work/home/ours-up.bin" || { echo "ftp_bench: our put differs" >&2; exit 1; }
  rm -f "$work/home/ours-up.bin"
}

source "$here/transfer_rounds.sh"
compare_transfers curl "$size_mb" "$rounds" "$work"
