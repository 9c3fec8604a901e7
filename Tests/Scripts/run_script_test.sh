#!/bin/sh
# scripts/run and scripts/test as a user meets them, in a copy of the clone whose build steps and
# viewer are stand-ins: the viewer starts in the folder the command was given in (a relative
# -scene= is that folder's), both commands configure the tree alike, and a failed sample run ends
# with the viewer's reason as its last line.
# Usage: run_script_test.sh <source folder>
set -eu
source="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/vornic-scripts-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

clone="$work/clone with space"
mkdir -p "$clone/scripts/lib" "$clone/build/default/bin" "$clone/build/default/samples" "$work/bin" "$work/elsewhere"
cp "$source/scripts/run" "$source/scripts/test" "$clone/scripts/"
cp "$source/scripts/lib/configure" "$clone/scripts/lib/"
printf '#!/bin/sh\nexit 0\n' > "$clone/scripts/install-deps"
: > "$clone/build/default/samples/SampleScene.vrpackage"
# The build tools record what they are asked; the viewer records its folder and arguments, and fails
# with a reason when asked to.
cat > "$work/bin/cmake" <<'TOOL'
#!/bin/sh
echo "cmake $*" >> "$VORNIC_TOOL_LOG"
TOOL
cat > "$work/bin/ctest" <<'TOOL'
#!/bin/sh
echo "ctest $*" >> "$VORNIC_TOOL_LOG"
TOOL
cat > "$clone/build/default/bin/VornicRIZiziri" <<'TOOL'
#!/bin/sh
{ pwd; for arg in "$@"; do echo "$arg"; done; } > "$VORNIC_VIEWER_LOG"
if [ -n "${VORNIC_VIEWER_FAILS:-}" ]; then
  echo "[log] LogInit: Started" >&2
  echo "[log] LogVornicSceneSummary: Error: $VORNIC_VIEWER_FAILS" >&2
  exit 1
fi
TOOL
chmod +x "$clone/scripts/install-deps" "$work/bin/cmake" "$work/bin/ctest" "$clone/build/default/bin/VornicRIZiziri"
PATH="$work/bin:$PATH"
VORNIC_TOOL_LOG="$work/tools.txt"
VORNIC_VIEWER_LOG="$work/viewer.txt"
export PATH VORNIC_TOOL_LOG VORNIC_VIEWER_LOG

# A relative scene from a folder outside the clone: the viewer starts there, headless.
cd "$work/elsewhere"
"$clone/scripts/run" -scene=MyScene.vrpackage -SceneSummary 2>/dev/null
expected="$(printf '%s\n' "$work/elsewhere" -headless -scene=MyScene.vrpackage -SceneSummary)"
[ "$(cat "$VORNIC_VIEWER_LOG")" = "$expected" ] || fail "viewer started as: $(cat "$VORNIC_VIEWER_LOG")"

# A director camera run without a scene renders the clone's sample.
"$clone/scripts/run" -DirectorCamera -OutputFolder=frames 2>/dev/null
expected="$(printf '%s\n' "$work/elsewhere" -headless "-scene=$clone/build/default/samples/SampleScene.vrpackage" -DirectorCamera -OutputFolder=frames)"
[ "$(cat "$VORNIC_VIEWER_LOG")" = "$expected" ] || fail "director camera started as: $(cat "$VORNIC_VIEWER_LOG")"

# The sample run that fails ends with the viewer's reason.
if VORNIC_VIEWER_FAILS="The scene did not open: it is damaged" "$clone/scripts/run" 2> "$work/err.txt"; then
  fail "a failed sample run succeeded"
fi
last="$(tail -n 1 "$work/err.txt")"
case "$last" in
  *"Error: The scene did not open: it is damaged") ;;
  *) fail "the failed run ends with: $last" ;;
esac

# Both commands configure the default tree with the same options.
: > "$VORNIC_TOOL_LOG"
"$clone/scripts/run" -SceneSummary 2>/dev/null
run_configure="$(grep '^cmake --preset default' "$VORNIC_TOOL_LOG" || true)"
: > "$VORNIC_TOOL_LOG"
"$clone/scripts/test" default > /dev/null
test_configure="$(grep '^cmake --preset default' "$VORNIC_TOOL_LOG" || true)"
[ -n "$run_configure" ] || fail "scripts/run did not configure the tree"
[ "$run_configure" = "$test_configure" ] || fail "scripts/run configures with \"$run_configure\", scripts/test with \"$test_configure\""
echo "scripts/run and scripts/test behave as documented"
