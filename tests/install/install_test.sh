#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: the application folder holds both programs and everything
# they ship, the desktop entries are valid and name the installed programs, and the installed
# tessmain starts from its own folder and loads its start page.
#   install_test.sh BUILD_DIR
set -uo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/tess-install.XXXXXX")/"prefix with space"
trap 'rm -rf "$(dirname "$prefix")"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; fail "cmake --install"; exit 1; }

app=$prefix/lib/tessarine
for f in tessmain showone htmlclrp vantiro.htm qhelp.htm sample1.htm sample2.htm \
         channelsite/channels.txt channelsite/channel1/welcome.htm channelsite/channel1/guide.htm \
         channelsite/channel1/scroll.htm channelsite/channel1/tvnews.vdo \
         html/vantiro.wav html/african2.wav html/theme.mid; do
  [ -s "$app/$f" ] || fail "$app/$f is missing or empty"
done
for f in tessmain showone htmlclrp; do
  [ -x "$app/$f" ] || fail "$app/$f is not executable"
done
# Nothing a run in the build tree leaves behind (mail, queue) belongs in an installation.
for f in mail queue bookmark.txt; do
  [ ! -e "$app/$f" ] || fail "$app/$f was installed"
done

for entry in tessarine tessarine-showone; do
  file=$prefix/share/applications/$entry.desktop
  [ -s "$file" ] || { fail "$file is missing"; continue; }
  desktop-file-validate "$file" || fail "$file is not a valid desktop entry"
  [ -s "$prefix/share/icons/hicolor/scalable/apps/$entry.svg" ] || fail "the icon $entry.svg is missing"
  grep -q "^Icon=$entry\$" "$file" || fail "$file does not name the icon $entry"
done
exec_of() { sed -n 's/^Exec="\(.*\)"$/\1/p' "$prefix/share/applications/$1.desktop"; }
[ "$(exec_of tessarine)" = "$app/tessmain" ] || fail "tessarine.desktop runs '$(exec_of tessarine)', not $app/tessmain"
[ "$(exec_of tessarine-showone)" = "$app/showone" ] || fail "tessarine-showone.desktop runs '$(exec_of tessarine-showone)'"

# The installed program finds its start page in its own folder.
if ! timeout 120 "$app/tessmain" --exit-when-loaded >"$prefix.run" 2>&1; then
  cat "$prefix.run" >&2
  fail "the installed tessmain did not load its start page"
fi

[ "$failures" -eq 0 ] && echo "install layout: all checks passed"
exit $((failures > 0))
