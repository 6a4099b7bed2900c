#!/bin/sh
# Stands in for a player or channel program: writes the arguments it was given, each ended by a
# NUL byte, to its own path with ".argv" appended, and ends. The file appears whole or not at all.
for word in "$@"; do
  printf '%s\0' "$word"
done >"$0.argv.part" && mv "$0.argv.part" "$0.argv"
