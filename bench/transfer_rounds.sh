# Sourced by the transfer benchmarks: runs ref_get/ours_get and ref_put/ours_put (each printing
# "SECONDS PEAK_KB") ROUNDS times in turn, and prints one line per direction with the medians, the
# peak memory and the throughput ratio against the reference.
#   compare_transfers REFERENCE_NAME SIZE_MB ROUNDS WORK_DIR

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

compare_transfers() {
  local name=$1 size_mb=$2 rounds=$3 work=$4 kind
  for kind in get put; do
    : >"$work/ref.$kind"
    : >"$work/ours.$kind"
    for _ in $(seq "$rounds"); do
      # Each run starts with no dirty pages of the one before, which the disk would be writing.
      sync
      "ref_$kind" >>"$work/ref.$kind"
      sync
      "ours_$kind" >>"$work/ours.$kind"
    done
    local rt ot rm om
    rt=$(cut -d' ' -f1 "$work/ref.$kind" | median)
    ot=$(cut -d' ' -f1 "$work/ours.$kind" | median)
    rm=$(cut -d' ' -f2 "$work/ref.$kind" | sort -n | tail -1)
    om=$(cut -d' ' -f2 "$work/ours.$kind" | sort -n | tail -1)
    awk -v n="$name" -v k="$kind" -v s="$size_mb" -v rt="$rt" -v ot="$ot" -v rm="$rm" -v om="$om" 'BEGIN {
      printf "%s %d MB: %s %.2f s (%.0f MB/s, peak %d MB)  ours %.2f s (%.0f MB/s, peak %d MB)  ratio %.2f (goal >= 0.9)\n",
        k, s, n, rt, s / rt, rm / 1024, ot, s / ot, om / 1024, rt / ot }'
  done
}
