#!/bin/sh
# scripts/install-deps, with a package manager whose lock another install holds: it waits for the
# lock, says so once, and installs; a lock held past the bound, or any other failure, fails at once
# with apt's own words. The package tools are stand-ins on PATH; nothing is installed.
# Usage: install_deps_test.sh <source folder>
set -eu
source="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/vornic-install-deps-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A tree with the script and what it finds already there (the fixtures' npm folders).
tree="$work/tree"
mkdir -p "$tree/scripts" "$tree/Tests/Fixtures/LearningRecordStore/node_modules/xapi-statements" \
  "$tree/Tests/Fixtures/LearningRecordStore/node_modules/@learninglocker/xapi-validation" \
  "$tree/ThirdParty/PortalIconFont/node_modules/lucide-static/font" \
  "$tree/ThirdParty/PortalIconFont/node_modules/lucide-static-brands/font"
touch "$tree/ThirdParty/PortalIconFont/node_modules/lucide-static/font/lucide.ttf" \
  "$tree/ThirdParty/PortalIconFont/node_modules/lucide-static-brands/font/lucide.ttf"
cp "$source/scripts/install-deps" "$tree/scripts/"

# Stand-ins: one package is missing; apt-get fails with the lock message while $work/held holds a
# count above zero (taking one each call), and logs each call; the locale is there.
bin="$work/bin"
mkdir -p "$bin"
cat > "$bin/dpkg-query" <<'STUB'
#!/bin/sh
case "$*" in *pkg-config*) echo "deinstall ok config-files" ;; *) echo "install ok installed" ;; esac
STUB
cat > "$bin/apt-get" <<STUB
#!/bin/sh
echo "\$*" >> "$work/calls"
held=\$(cat "$work/held")
if [ "\$held" -gt 0 ]; then
  echo \$((held - 1)) > "$work/held"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
if [ -f "$work/broken" ] && [ "\$3" = install ]; then
  echo "E: Unable to locate package pkg-config" >&2
  exit 100
fi
exit 0
STUB
cat > "$bin/locale" <<'STUB'
#!/bin/sh
echo de_DE.utf8
STUB
cat > "$bin/id" <<'STUB'
#!/bin/sh
echo 0
STUB
chmod +x "$bin"/*
run() { PATH="$bin:$PATH" INSTALL_DEPS_LOCK_POLL=0 INSTALL_DEPS_LOCK_WAIT="$1" "$tree/scripts/install-deps" > "$work/out" 2>&1; }

# The lock is held for three tries: the wait is said once and the install goes on.
echo 3 > "$work/held"; : > "$work/calls"
run 100 || fail "a lock held for a while failed the install: $(cat "$work/out")"
[ "$(grep -c 'waiting for it' "$work/out")" -eq 1 ] || fail "the wait was not said exactly once: $(cat "$work/out")"
grep -q ' install .*pkg-config' "$work/calls" || fail "the missing package was not installed: $(cat "$work/calls")"
grep -q 'install-deps: done' "$work/out" || fail "the install did not finish: $(cat "$work/out")"

# A lock held past the bound fails, with apt's words and the time waited.
echo 1000 > "$work/held"
if run 3; then fail "a lock held past the bound passed"; fi
grep -q 'Could not get lock' "$work/out" || fail "apt's reason was not shown: $(cat "$work/out")"
grep -q 'still held after 3 s' "$work/out" || fail "the bound was not said: $(cat "$work/out")"

# Any other failure stops at the first try.
echo 0 > "$work/held"; : > "$work/calls"; touch "$work/broken"
if run 100; then fail "a failing install passed"; fi
[ "$(grep -c ' install ' "$work/calls")" -eq 1 ] || fail "a failure other than the lock was tried again"
grep -q 'Unable to locate package' "$work/out" || fail "apt's reason was not shown: $(cat "$work/out")"
echo "install-deps lock: ok"
