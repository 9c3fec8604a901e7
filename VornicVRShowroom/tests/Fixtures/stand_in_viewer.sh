#!/bin/sh
# Stand-in for the VR viewer: records its arguments, one per line, next to itself.
out="$(dirname "$0")/viewer-arguments.txt"
: > "$out.tmp"
for argument in "$@"; do
  printf '%s\n' "$argument" >> "$out.tmp"
done
mv "$out.tmp" "$out"
