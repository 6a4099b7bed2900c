#!/usr/bin/env bash
# Runs every benchmark and prints one table: each measure of ours against its reference measured in
# the same run, the ratio, the goal, and peak memory. The full output of each benchmark is kept in
# the log folder the table names.
#   bench/report.sh [BUILD_DIR] [--quick]
#     --quick   fewer rounds, 64 MB FTP and SFTP files instead of 512 MB, and a mail search store of
#               5,000 messages instead of 50,000 (for a look, not for the record)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$here/../build
quick=0
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    *) build=$arg ;;
  esac
done
build=$(cd "$build" && pwd)
for f in bench_like bench_mail_list bench_cipher bench_pop_retrieve ftp_transfer smtp_send startup_bare bench_mail_check \
  mail_search_tool mail_search_query bench_mail_store; do
  [ -x "$build/bench/$f" ] || { echo "report: $build/bench/$f is missing; build first" >&2; exit 1; }
done

logs=$(mktemp -d "${TMPDIR:-/tmp}/tess-bench.XXXXXX")
if [ "$quick" -eq 1 ]; then
  startup_rounds=3; smtp_rounds=2; ftp_mb=64; ftp_rounds=1; gbench_time=0.2
  check_rounds=1; search_rounds=3; search_count=5000; store_rounds=5; store_startup_rounds=3
else
  startup_rounds=11; smtp_rounds=9; ftp_mb=512; ftp_rounds=3; gbench_time=1
  check_rounds=3; search_rounds=9; search_count=50000; store_rounds=15; store_startup_rounds=7
fi

# run NAME COMMAND...: output to $logs/NAME.log, the process's peak memory (kB) to $logs/NAME.mem.
run() {
  local name=$1
  shift
  echo "running $name ..." >&2
  if ! /usr/bin/time -f '%M' -o "$logs/$name.mem" "$@" >"$logs/$name.log" 2>&1; then
    echo "report: $name failed; its output:" >&2
    cat "$logs/$name.log" >&2
    exit 1
  fi
}

run like "$build/bench/bench_like" --benchmark_min_time="$gbench_time"
run mail_list "$build/bench/bench_mail_list" --benchmark_min_time="$gbench_time" --benchmark_format=json
run cipher "$build/bench/bench_cipher" --benchmark_min_time="$gbench_time" --benchmark_format=json
run pop "$build/bench/bench_pop_retrieve"
run smtp bash "$here/smtp_bench.sh" "$build" "$smtp_rounds"
run ftp bash "$here/ftp_bench.sh" "$build" "$ftp_mb" "$ftp_rounds"
run sftp bash "$here/sftp_bench.sh" "$build" "$ftp_mb" "$ftp_rounds"
run startup bash "$here/startup_bench.sh" "$build" "$startup_rounds"
run mail_check "$build/bench/bench_mail_check" "$check_rounds"
run mail_search bash "$here/mail_search_bench.sh" "$build" "$search_rounds" "$search_count" 1
run mail_store "$build/bench/bench_mail_store" "$store_rounds"
run startup_store bash "$here/startup_store_bench.sh" "$build" "$store_startup_rounds"
[ -x "$build/bench/bench_reading_view" ] || { echo "report: $build/bench/bench_reading_view is missing; build first" >&2; exit 1; }
run reading env QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 "$build/bench/bench_reading_view" "$startup_rounds"

python3 - "$logs" <<'EOF'
import json, re, sys

logs = sys.argv[1]
def text(name):
    with open(f"{logs}/{name}.log") as f:
        return f.read()
def mem_mb(name):
    with open(f"{logs}/{name}.mem") as f:
        return int(f.read().split()[-1]) // 1024
def gbench(name):
    # Google Benchmark prints a warning line before its JSON when CPU scaling is on.
    t = text(name)
    data = json.loads(t[t.index("{"):])
    return {b["name"]: b for b in data["benchmarks"]}
def num(pattern, t):
    m = re.search(pattern, t)
    if not m:
        sys.exit(f"report: no match for {pattern!r}")
    return [float(g) for g in m.groups()]

rows = []  # benchmark, ours, reference, ratio, goal, peak memory

t = text("startup")
(m,), (b,) = num(r"tessmain\s+(\d+) ms", t), num(r"bare web view\s+(\d+) ms", t)
pm, pb = num(r"peak memory tessmain (\d+) MB, bare web view (\d+) MB", t)
rows.append(("Start-up to start page loaded (median)", f"{m:.0f} ms", f"bare web view {b:.0f} ms",
             m / b, "≤ 1.1", f"{pm:.0f} MB / {pb:.0f} MB"))

t = text("like")
for line in t.splitlines():
    parts = line.split()
    if len(parts) >= 6 and parts[-1] in ("yes", "NO") and parts[-2].endswith("x") and parts[0] != "case":
        like_nsb, find_nsb, ratio = float(parts[-4]), float(parts[-3]), float(parts[-2][:-1])
        pattern = " ".join(parts[1:-4])
        ok = "" if parts[-1] == "yes" else " (WRONG RESULT)"
        rows.append((f"`Like` on 10 MB, {parts[0]} `{pattern}`{ok}", f"{like_nsb:.4g} ns/B",
                     f"std::string::find {find_nsb:.4g} ns/B", ratio, "linear", f"{mem_mb('like')} MB (process)"))

t = text("pop")
ours, ref = num(r"POP control: ([\d.]+) s\s+curl client: ([\d.]+) s", t)
(extra,) = num(r"extra peak memory of the control: ([\d.]+) x", t)
po, pc = num(r"peak memory: bench process with the control (\d+) MB, curl client (\d+) MB", t)
rows.append(("POP3 retrieval of a 20 MB message (best of 5)", f"{ours:.3f} s", f"curl {ref:.3f} s",
             ours / ref, "≤ 1.2", f"{po:.0f} MB / {pc:.0f} MB; extra {extra:.2f}× the message (goal ≤ 3)"))

t = text("smtp")
(c,), (r,) = num(r"SMTP control\s+(\d+) ms", t), num(r"curl command line\s+(\d+) ms", t)
pc_, pr = num(r"peak memory control (\d+) MB, curl (\d+) MB", t)
rows.append(("SMTP send with a 20 MB attachment (median)", f"{c:.0f} ms", f"curl {r:.0f} ms", c / r, "≤ 1.2",
             f"{pc_:.0f} MB / {pr:.0f} MB"))

t = text("ftp")
for kind in ("get", "put"):
    mb, ct, cm, ot, om, ratio = num(kind + r" (\d+) MB: curl ([\d.]+) s \(\d+ MB/s, peak (\d+) MB\)\s+ours ([\d.]+) s "
                                    r"\(\d+ MB/s, peak (\d+) MB\)\s+ratio ([\d.]+)", t)
    rows.append((f"FTP {kind} of {mb:.0f} MB, throughput (median)", f"{mb / ot:.0f} MB/s", f"curl {mb / ct:.0f} MB/s",
                 ratio, "≥ 0.9", f"{om:.0f} MB / {cm:.0f} MB"))

t = text("sftp")
for kind in ("get", "put"):
    mb, rt, rm, ot, om, ratio = num(kind + r" (\d+) MB: sftp ([\d.]+) s \(\d+ MB/s, peak (\d+) MB\)\s+ours ([\d.]+) s "
                                    r"\(\d+ MB/s, peak (\d+) MB\)\s+ratio ([\d.]+)", t)
    rows.append((f"SFTP {kind} of {mb:.0f} MB, throughput (median)", f"{mb / ot:.0f} MB/s", f"sftp {mb / rt:.0f} MB/s",
                 ratio, "≥ 0.9", f"{om:.0f} MB / {rm:.0f} MB"))

g = gbench("mail_list")
one, ten = g["RefreshMailList/1000"], g["RefreshMailList/10000"]
unit = one["time_unit"]
rows.append(("Mail list filled at start-up, 10,000 entries", f"{ten['real_time']:.2f} {unit}",
             f"1,000 entries × 10 = {one['real_time'] * 10:.2f} {unit}", ten["real_time"] / (one["real_time"] * 10),
             "≈ 1 (linear)", f"{mem_mb('mail_list')} MB (process)"))

g = gbench("cipher")
kdf, seal, open_ = g["KeyDerivationAlone"], g["EncipherMegabyte"], g["DecipherMegabyte"]
for label, b in (("Sealing 1 MB", seal), ("Opening 1 MB", open_)):
    rows.append((f"{label} (Argon2id + XChaCha20-Poly1305)", f"{b['real_time']:.1f} {b['time_unit']}",
                 f"key derivation alone {kdf['real_time']:.1f} {kdf['time_unit']}", b["real_time"] / kdf["real_time"],
                 "—", f"{mem_mb('cipher')} MB (process)"))

t = text("mail_check")
for label in ("1000 messages of 2-20 KB", "50 messages of 1 MB"):
    ours, ref, rounds = num(r"check of " + re.escape(label) + r": ours ([\d.]+) s\s+mpop ([\d.]+) s\s+ratio: [\d.]+ "
                            r"\(goal <= 1.30\), best of (\d+)", t)
    rows.append((f"Mail check of {label.replace('1000', '1,000')}, STARTTLS (best of {rounds:.0f})", f"{ours:.2f} s",
                 f"mpop {ref:.2f} s", ours / ref, "≤ 1.3", f"{mem_mb('mail_check')} MB (process)"))
for label in ("1000 messages of 2-20 KB", "50 messages of 1 MB"):
    ours, ref, rounds = num(r"IMAP check of " + re.escape(label) + r": ours ([\d.]+) s\s+mbsync ([\d.]+) s\s+ratio: "
                            r"[\d.]+ \(goal <= 1.30\), best of (\d+)", t)
    rows.append((f"IMAP check of {label.replace('1000', '1,000')}, STARTTLS (best of {rounds:.0f})", f"{ours:.2f} s",
                 f"mbsync {ref:.2f} s", ours / ref, "≤ 1.3", f"{mem_mb('mail_check')} MB (process)"))
t = text("startup_store")
f, e = num(r"with \d+ stored messages\s+(\d+) ms", t)[0], num(r"with an empty store\s+(\d+) ms", t)[0]
rows.append(("Start-up with 50,000 stored messages (median)", f"{f:.0f} ms", f"empty store {e:.0f} ms", f / e, "≤ 1.1",
             "—"))
t = text("mail_store")
dl, ds = num(r"delete of one message, list updated: of 50,000 ([\d.]+) ms\s+of 1,000 ([\d.]+) ms", t)
rows.append(("Delete of one message from a list of 50,000 (median)", f"{dl:.2f} ms", f"list of 1,000 {ds:.2f} ms",
             dl / ds, "≤ 1.1", f"{mem_mb('mail_store')} MB (process)"))
sl, ss = num(r"one stored message to its row: among 50,000 ([\d.]+) ms\s+among 1,000 ([\d.]+) ms", t)
rows.append(("One stored message to its row among 50,000 (median)", f"{sl:.2f} ms", f"among 1,000 {ss:.2f} ms",
             sl / ss, "—", f"{mem_mb('mail_store')} MB (process)"))
cf, ce, cr = num(r"check of 100 new messages: into 50,000 ([\d.]+) s\s+into none ([\d.]+) s\s+ratio: [\d.]+ "
                 r"\(goal <= 1.10\), best of (\d+)", t)
rows.append((f"Check of 100 new messages into 50,000 kept (best of {cr:.0f})", f"{cf:.3f} s", f"into none {ce:.3f} s",
             cf / ce, "≤ 1.1", f"{mem_mb('mail_store')} MB (process)"))
t = text("reading")
small, large, ratio = num(r"10 KB message (\d+) ms, 10 MB attachment (\d+) ms, ratio ([\d.]+)", t)
extra_mb, extra = num(r"extra peak memory while the large one opens: (\d+) MB, ([\d.]+) x", t)
rows.append(("Reading view: message with a 10 MB attachment to page loaded (median)", f"{large:.0f} ms",
             f"10 KB message {small:.0f} ms", ratio, "≤ 1.5",
             f"{mem_mb('reading')} MB (process); extra {extra:.2f}× the message (goal ≤ 3)"))

t = text("mail_search")
count, mail_mb = num(r"index build of (\d+) messages \((\d+) MB\)", t)
ob, om, osz = num(r"ours \(full sync\)\s+([\d.]+) s, peak memory (\d+) MB, index (\d+) MB", t)
nb, nm, nsz = num(r"notmuch new\s+([\d.]+) s, peak memory (\d+) MB, index (\d+) MB", t)
rows.append((f"Mail search index build, {count:,.0f} messages of 2-20 KB ({mail_mb:.0f} MB), index {osz:.0f} MB / "
             f"{nsz:.0f} MB", f"{ob:.1f} s", f"notmuch new {nb:.1f} s", ob / nb, "≤ 1.5", f"{om:.0f} MB / {nm:.0f} MB"))
(qs,), (qn,), (qi,) = (num(r"(?m)^  ours\s+([\d.]+) ms$", t), num(r"notmuch search --output=files\s+([\d.]+) ms", t),
                       num(r"our query inside one process: ([\d.]+) ms", t))
rows.append((f"Mail search for two words, a process each (median; the query alone {qi:.2f} ms)", f"{qs:.1f} ms",
             f"notmuch search {qn:.1f} ms", qs / qn, "≤ 1.0", "—"))

print("| Benchmark | Ours | Reference | Ratio | Goal | Peak memory (ours / reference) |")
print("|---|---|---|---|---|---|")
for name, o, r, ratio, goal, mem in rows:
    print(f"| {name} | {o} | {r} | {ratio:.2f} | {goal} | {mem} |")
EOF
echo
echo "Full output of each benchmark: $logs"
