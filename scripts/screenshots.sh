#!/usr/bin/env bash
# Takes the pictures the README shows: builds the programs and the gui tests that draw them, runs
# those tests with TESS_SHOT_DIR pointing at docs/screenshots, and scales what they leave there to
# at most 900 pixels wide.
#   scripts/screenshots.sh              build in ./build
#   BUILD_DIR=/some/where JOBS=2 scripts/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)
build=${BUILD_DIR:-$source_dir/build}
jobs=${JOBS:-$(nproc)}
out=$source_dir/docs/screenshots

bash scripts/install-deps.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi

# Each test (its target has the same name) and, at the same place, the picture it leaves; the FTP
# test leaves a second one after the first: the window after a failed request.
tests=(app_tessmain compose_screenshot e2e_road channelprog_showone_shot e2e_ftp_shot e2e_ftp_shot
  shell_browser_gui shell_browser_gui)
pictures=(main-window composer mail-check showone ftp ftp-failure download tooltip)
# The reading view, the decoded mail list and a message forging a header come from one test.
tests+=(mailstore_reading_view mailstore_reading_view mailstore_reading_view)
pictures+=(reading-view mail-list-decoded reading-view-forged)
tests+=(shell_preferences_shot)
pictures+=(preferences)
# The mail view with its dates, and a search under way, from one test.
tests+=(shell_mail_view_shot shell_mail_view_shot)
pictures+=(mail-view mail-search)
# The FTP test's third picture: the window logged on by SFTP.
tests+=(e2e_ftp_shot)
pictures+=(ftp-sftp)
cmake --build "$build" -j "$jobs" --target tessmain showone "${tests[@]}"

mkdir -p "$out"
for p in "${pictures[@]}"; do
  rm -f "$out/$p.png"
done
pattern="^($(IFS='|'; echo "${tests[*]}"))\$"
# run-test.sh passes the environment on, TESS_SHOT_DIR with it.
(cd "$build" && TESS_SHOT_DIR="$out" ctest -R "$pattern" --output-on-failure --timeout 900)

missing=0
for p in "${pictures[@]}"; do
  file="$out/$p.png"
  if [ ! -s "$file" ]; then
    echo "screenshots.sh: $p.png was not made" >&2
    missing=1
    continue
  fi
  # '>' scales only pictures wider than 900 pixels; 256 colours keep the files small and look the
  # same for windows; no time stamps are written, so an unchanged window gives an unchanged file.
  convert "$file" -resize '900x>' -strip -define png:exclude-chunks=date,time "PNG8:$file"
  echo "$file: $(identify -format '%wx%h' "$file")"
done
exit $missing
