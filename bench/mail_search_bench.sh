#!/usr/bin/env bash
# The mail search index against notmuch, on one generated store of COUNT messages of 2-20 KB
# (50,000): our mail folder and, hard-linked to the same bytes, a maildir for notmuch.
#   1. Index build from empty: a full sync (mail_search_tool index) against `notmuch new`, each a
#      process, BUILD_ROUNDS times in turn; medians, goal ratio at most 1.5.
#   2. A search for two words, both indexes built: mail_search_query against
#      `notmuch search --output=files` (the same answer, file names), each a process, ROUNDS
#      interleaved runs for each of five word pairs; medians, goal ratio at most 1.0. Also
#      `notmuch search` with its usual thread summaries, and our query time inside one process.
#   bench/mail_search_bench.sh [BUILD_DIR] [ROUNDS] [COUNT] [BUILD_ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
rounds=${2:-9}
count=${3:-50000}
build_rounds=${4:-1}
build=$(cd "$build" && pwd)

tool=$build/bench/mail_search_tool
query=$build/bench/mail_search_query
for f in "$tool" "$query"; do
  [ -x "$f" ] || { echo "mail_search_bench: $f is missing; build first" >&2; exit 1; }
done
command -v notmuch >/dev/null || { echo "mail_search_bench: notmuch is missing; scripts/install-deps.sh installs it" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tess-search.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
export XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
# notmuch reads only this configuration: no hooks, no tags excluded, flags left alone.
export NOTMUCH_CONFIG=$work/notmuch-config
cat >"$NOTMUCH_CONFIG" <<CONF
[database]
path=$work/maildir
[user]
name=Bench
primary_email=bench@example.org
[new]
tags=inbox;
ignore=
[search]
exclude_tags=
[maildir]
synchronize_flags=false
CONF
database=$work/search.sqlite3

echo "generating $count messages ..." >&2
mapfile -t pairs < <("$tool" generate "$work" "$count")
mail_mb=$(du -sm "$work/mail" | cut -f1)
# Both read the same files: one reading beforehand puts them in the page cache for both.
find "$work/mail" -type f -exec cat {} + >/dev/null

# Microseconds one run takes (its output dropped); its peak memory (kB) goes to $work/last.mem.
run_us() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/last.mem" "$@" >/dev/null 2>"$work/last.err" ||
    { echo "mail_search_bench: '$*' failed:" >&2; cat "$work/last.err" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

t_ours=() t_notmuch=() m_ours=0 m_notmuch=0
for _ in $(seq "$build_rounds"); do
  echo "index build: notmuch new ..." >&2
  rm -rf "$work/maildir/.notmuch"
  t_notmuch+=("$(run_us notmuch new --quiet --no-hooks)")
  m_notmuch=$(tail -n1 "$work/last.mem")
  echo "index build: ours ..." >&2
  rm -f "$database" "$database-wal" "$database-shm"
  t_ours+=("$(run_us "$tool" index "$database" "$work/mail")")
  m_ours=$(tail -n1 "$work/last.mem")
done
b_ours=$(printf '%s\n' "${t_ours[@]}" | median)
b_notmuch=$(printf '%s\n' "${t_notmuch[@]}" | median)
size_ours=$(du -smc "$database"* | tail -n1 | cut -f1)
size_notmuch=$(du -sm "$work/maildir/.notmuch" | cut -f1)
echo "index build of $count messages ($mail_mb MB), median of $build_rounds:"
awk -v t="$b_ours" -v m="$m_ours" -v s="$size_ours" \
  'BEGIN { printf "  ours (full sync)     %.2f s, peak memory %d MB, index %d MB\n", t / 1e6, m / 1024, s }'
awk -v t="$b_notmuch" -v m="$m_notmuch" -v s="$size_notmuch" \
  'BEGIN { printf "  notmuch new          %.2f s, peak memory %d MB, index %d MB\n", t / 1e6, m / 1024, s }'
awk -v o="$b_ours" -v n="$b_notmuch" 'BEGIN { printf "  build ratio ours/notmuch %.3f (goal <= 1.50)\n", o / n }'

echo "search for two words, hits (files):"
inproc=()
for pair in "${pairs[@]}"; do
  ours=$("$query" "$database" "$pair" 50 2>"$work/inproc" | wc -l)
  # shellcheck disable=SC2086  # the pair is two words for notmuch
  theirs=$(notmuch search --output=files $pair | wc -l)
  inproc+=("$(sed -n 's/^in-process search: \([0-9.]*\) ms.*/\1/p' "$work/inproc")")
  echo "  $pair: ours $ours, notmuch $theirs"
done

s_ours=() s_files=() s_threads=()
for _ in $(seq "$rounds"); do
  for pair in "${pairs[@]}"; do
    s_ours+=("$(run_us "$query" "$database" "$pair")")
    # shellcheck disable=SC2086
    s_files+=("$(run_us notmuch search --output=files $pair)")
    # shellcheck disable=SC2086
    s_threads+=("$(run_us notmuch search $pair)")
  done
done
q_ours=$(printf '%s\n' "${s_ours[@]}" | median)
q_files=$(printf '%s\n' "${s_files[@]}" | median)
q_threads=$(printf '%s\n' "${s_threads[@]}" | median)
q_inproc=$(printf '%s\n' "${inproc[@]}" | median)
echo "search for two words, a process each, median of $rounds rounds of ${#pairs[@]} pairs:"
awk -v t="$q_ours" 'BEGIN { printf "  ours                            %.1f ms\n", t / 1000 }'
awk -v t="$q_files" 'BEGIN { printf "  notmuch search --output=files   %.1f ms\n", t / 1000 }'
awk -v t="$q_threads" 'BEGIN { printf "  notmuch search (threads)        %.1f ms\n", t / 1000 }'
awk -v o="$q_ours" -v n="$q_files" 'BEGIN { printf "  search ratio ours/notmuch %.3f (goal <= 1.00)\n", o / n }'
echo "  our query inside one process: $q_inproc ms (median over the pairs)"
