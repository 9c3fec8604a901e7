#!/bin/sh
# Installs the showroom into private prefixes and checks its desktop entry: valid for
# desktop-file-validate, its program quoted, and named by xdg-mime as the handler of the links.
# Usage: desktop_entry_test.sh <cmake> <build folder>
set -eu
cmake="$1"
build="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/vornic-install-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# A prefix with a space: the Exec line quotes the program.
spaced="$work/prefix with space"
"$cmake" --install "$build" --prefix "$spaced" --component showroom >/dev/null
entry="$spaced/share/applications/VornicVRShowroom.desktop"
test -x "$spaced/bin/VornicVRShowroom"
test -f "$spaced/bin/VornicVRShowroom.ini"
grep -q "^Exec=\"$spaced/bin/VornicVRShowroom\" %u\$" "$entry" || { echo "unexpected Exec line:"; grep '^Exec=' "$entry"; exit 1; }
desktop-file-validate "$entry"

# xdg-mime splits its search path at spaces, so the lookup uses a plain prefix. It sees only that
# prefix, without any desktop environment.
prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" --component showroom >/dev/null
for scheme in vornic vornicvr vornicinvite; do
  handler="$(env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CONFIG_DIRS="$work/etc" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_DATA_DIRS="$prefix/share" xdg-mime query default "x-scheme-handler/$scheme")"
  if [ "$handler" != "VornicVRShowroom.desktop" ]; then
    echo "xdg-mime names \"$handler\" for x-scheme-handler/$scheme"
    exit 1
  fi
done
echo "desktop entry installed and registered"
