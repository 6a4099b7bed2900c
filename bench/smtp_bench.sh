#!/usr/bin/env bash
# Sending a message with a large attachment (200 MB unless told): the SMTP control
# (bench/smtp_send) against curl's command-line client building the same kind of message (a text
# part and the file in base64), both to one aiosmtpd sink on loopback, in turn, ROUNDS times each.
# Prints the medians and their ratio (goal: at most 1.2), and the control's extra peak memory over
# a send with a tiny attachment (goal: at most 32 MB, since the file is streamed, not loaded).
#   bench/smtp_bench.sh [BUILD_DIR] [ROUNDS] [MEGABYTES]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
rounds=${2:-5}
megabytes=${3:-200}
build=$(cd "$build" && pwd)
send=$build/bench/smtp_send
[ -x "$send" ] || { echo "smtp_bench: $send is missing; build the target smtp_send first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tess-smtpbench.XXXXXX")
sink_pid=""
cleanup() {
  if [ -n "$sink_pid" ]; then kill "$sink_pid" 2>/dev/null || true; wait "$sink_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

head -c $((megabytes * 1024 * 1024)) /dev/urandom >"$work/attachment.bin"
echo "small" >"$work/small.bin"

/usr/bin/python3 "$here/../tests/servers/smtp_sink.py" --out "$work/out" >"$work/sink.out" 2>"$work/sink.err" &
sink_pid=$!
port=""
for _ in $(seq 100); do
  port=$(awk '/^PORT /{print $2}' "$work/sink.out")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "smtp_bench: the sink did not start" >&2; cat "$work/sink.err" >&2; exit 1; }

control_ms() {
  local line
  line=$("$send" "$port" "$work/attachment.bin") || { echo "smtp_bench: the control failed: $line" >&2; exit 1; }
  echo "${line%% *}"
}

curl_ms() {
  local seconds
  seconds=$(curl -sS --url "smtp://127.0.0.1:$port" --mail-from ann@example.org --mail-rcpt bob@example.org \
    -H "Subject: bench" -F "=The file is attached.;type=text/plain" \
    -F "=@$work/attachment.bin;encoder=base64" -w '%{time_total}' -o /dev/null)
  awk -v s="$seconds" 'BEGIN { printf "%d\n", s * 1000 }'
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# One unmeasured send of each warms the caches.
control_ms >/dev/null
curl_ms >/dev/null
t_control=()
t_curl=()
for _ in $(seq "$rounds"); do
  t_control+=("$(control_ms)")
  t_curl+=("$(curl_ms)")
  rm -f "$work"/out/*
done
c=$(printf '%s\n' "${t_control[@]}" | median)
r=$(printf '%s\n' "${t_curl[@]}" | median)
echo "sending a $megabytes MB attachment to a loopback sink, median of $rounds:"
echo "  SMTP control        ${c} ms"
echo "  curl command line   ${r} ms"
awk -v c="$c" -v r="$r" 'BEGIN { printf "  ratio control/curl  %.2f (goal <= 1.20)\n", c / r }'
# Peak resident memory of one more send of each.
pc=$(/usr/bin/time -f '%M' -o "$work/mem" "$send" "$port" "$work/attachment.bin" >/dev/null && cat "$work/mem")
/usr/bin/time -f '%M' -o "$work/mem" curl -sS --url "smtp://127.0.0.1:$port" --mail-from ann@example.org \
  --mail-rcpt bob@example.org -H "Subject: bench" -F "=The file is attached.;type=text/plain" \
  -F "=@$work/attachment.bin;encoder=base64" -o /dev/null
pr=$(cat "$work/mem")
rm -f "$work"/out/*
p0=$(/usr/bin/time -f '%M' -o "$work/mem" "$send" "$port" "$work/small.bin" >/dev/null && cat "$work/mem")
echo "  peak memory control $((pc / 1024)) MB, curl $((pr / 1024)) MB"
echo "  extra peak memory of the control for the attachment $(((pc - p0) / 1024)) MB (goal <= 32)"

