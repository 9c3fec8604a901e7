#!/bin/sh
# A build step run through cmake/VornicRunQuietly.cmake prints nothing of its program's log when the
# program succeeds (the log is kept in its file), and when it fails prints the log and fails the step.
# An argument with a semicolon reaches the program whole.
# Usage: run_quietly_test.sh <source folder> [cmake]
set -eu
source="$1"
cmake="${2:-cmake}"
work="$(mktemp -d "${TMPDIR:-/tmp}/vornic-run-quietly-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Succeeding: the step prints nothing, the log holds both streams.
"$cmake" "-DLOG=$work/ok.log" -P "$source/cmake/VornicRunQuietly.cmake" -- \
  sh -c 'echo routine line; echo "Warning: routine" >&2; printf "%s\n" "$1" > "$2"' sh "a;b" "$work/arg" \
  > "$work/ok.out" 2>&1 || fail "a succeeding program failed the step"
[ ! -s "$work/ok.out" ] || fail "a succeeding step printed: $(cat "$work/ok.out")"
grep -q "routine line" "$work/ok.log" && grep -q "Warning: routine" "$work/ok.log" || fail "the log lacks the program's output"
[ "$(cat "$work/arg")" = "a;b" ] || fail "the argument reached the program as '$(cat "$work/arg")'"

# Failing: the step fails and prints the log and the command. The program's output comes from a
# file, so that the command's own text, which the step prints too, does not hold it.
echo "the reason it failed" > "$work/reason"
if "$cmake" "-DLOG=$work/bad.log" -P "$source/cmake/VornicRunQuietly.cmake" -- \
  sh -c 'cat "$1"; exit 3' sh "$work/reason" > "$work/bad.out" 2>&1; then
  fail "a failing program passed the step"
fi
grep -q "the reason it failed" "$work/bad.out" || fail "a failing step did not print the log"
grep -q "failed (3)" "$work/bad.out" || fail "a failing step did not say how the program ended"
echo "run quietly: ok"
