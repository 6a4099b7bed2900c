#!/usr/bin/env bash
# Builds the parsers' fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs them one after another, each from a copy of its seed corpus in fuzz/corpus/.
#
#   scripts/fuzz.sh short            each target for FUZZ_SHORT_SECONDS (10); fails when any crashes
#   scripts/fuzz.sh long [SECONDS]   each target for SECONDS (600), then a results table
#
# FUZZ_BUILD_DIR picks the build folder (build-fuzz), FUZZ_JOBS the build's parallel jobs,
# FUZZ_TARGETS a space-separated subset of the targets. Crash inputs go to a scratch folder whose
# path is printed; the seed corpus in the source tree is never changed.
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-short}"
case "$mode" in
  short) seconds="${FUZZ_SHORT_SECONDS:-10}" ;;
  long) seconds="${2:-600}" ;;
  *)
    echo "usage: scripts/fuzz.sh short | long [SECONDS]" >&2
    exit 2
    ;;
esac

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is missing; scripts/install-deps.sh installs it" >&2
  exit 1
fi

build="${FUZZ_BUILD_DIR:-build-fuzz}"
cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${FUZZ_JOBS:-$(nproc)}" >/dev/null

all_targets=(
  fuzz_index_key fuzz_queue_file fuzz_mailing_lists fuzz_ftp_listing fuzz_channel_offer
  fuzz_store_price fuzz_like fuzz_bookmarks fuzz_commercial fuzz_armour fuzz_armour_sealed
  fuzz_reading_page fuzz_imap_response fuzz_search_expression
)
read -r -a targets <<<"${FUZZ_TARGETS:-${all_targets[*]}}"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tess-fuzz.XXXXXX")"
failed=()
rows=()
for target in "${targets[@]}"; do
  corpus="$scratch/corpus/$target"
  crashes="$scratch/crashes/$target"
  mkdir -p "$corpus" "$crashes"
  cp -R "fuzz/corpus/$target/." "$corpus/"
  log="$scratch/$target.log"
  echo "fuzz: $target for ${seconds}s"
  rc=0
  # A single input that runs longer than the timeout counts as a crash (a hang).
  "$build/$target" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$crashes/" "$corpus" >"$log" 2>&1 || rc=$?

  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)"
  last="$(grep -E '^#[0-9]+.* cov: ' "$log" | tail -n 1 || true)"
  cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")"
  ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")"
  files="$(find "$corpus" -type f | wc -l)"
  found="$(find "$crashes" -type f | wc -l)"
  rows+=("$(printf '%-20s %12s %8s %6s %8s %8s %8s' "$target" "${runs:--}" "${speed:--}" "${cov:--}" \
    "${ft:--}" "$files" "$found")")
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed+=("$target")
    echo "fuzz: $target FAILED (exit $rc); log $log" >&2
    grep -E 'ERROR|SUMMARY|promise broken|runtime error' "$log" | head -n 5 >&2 || true
    find "$crashes" -type f -printf '  crash input: %p\n' >&2
  fi
done

if [ "$mode" = long ]; then
  echo
  printf '%-20s %12s %8s %6s %8s %8s %8s\n' target runs exec/s cov features corpus crashes
  printf '%s\n' "${rows[@]}"
  echo
  echo "fuzz: grown corpora and logs in $scratch"
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: ${#failed[@]} target(s) crashed: ${failed[*]}; inputs and logs in $scratch" >&2
  exit 1
fi
if [ "$mode" = short ]; then
  rm -rf "$scratch"
fi
echo "fuzz: ${#targets[@]} target(s) ran ${seconds}s each without a crash"
