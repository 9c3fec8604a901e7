#!/bin/sh
# Two ctest runs in one build tree list their tests at once: in a small project that lists its test
# program the way this build does (cmake/VornicTestDiscovery.cmake), several ctest runs start
# together right after the program changed, and every one of them reads the whole list.
# Usage: test_lists_test.sh <source folder> [cmake]
set -eu
source="$1"
cmake="${2:-cmake}"
ctest="$(dirname "$cmake")/ctest"
[ -x "$ctest" ] || ctest=ctest
work="$(mktemp -d "${TMPDIR:-/tmp}/vornic-test-lists-XXXXXX")"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/src"
cat > "$work/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(TestLists CXX)
enable_testing()
list(APPEND CMAKE_MODULE_PATH "$source/cmake")
include(GoogleTest)
include(VornicTestDiscovery)
add_executable(lister lister.cpp)
gtest_discover_tests(lister DISCOVERY_MODE PRE_TEST)
CMAKE
# A program that lists 3000 tests, as a test program's --gtest_list_tests does: a list long enough
# to be written in several pieces.
cat > "$work/src/lister.cpp" <<'CPP'
#include <cstdio>
#include <cstring>
int main(int argc, char** argv)
{
	if (argc > 1 && std::strcmp(argv[1], "--gtest_list_tests") == 0)
	{
		std::printf("Lists.\n");
		for (int i = 0; i < 3000; ++i)
			std::printf("  AFairlyLongTestNameSoThatTheListTakesSeveralPieces%04d\n", i);
	}
	return 0;
}
CPP
"$cmake" -S "$work/src" -B "$work/build" > "$work/configure.txt" 2>&1 || { cat "$work/configure.txt"; exit 1; }
"$cmake" --build "$work/build" > "$work/build.txt" 2>&1 || { cat "$work/build.txt"; exit 1; }

for round in 1 2 3 4 5; do
  # The program is newer than its list: every run lists it again.
  touch "$work/build/lister"
  pids=""
  for run in 1 2 3 4; do
    (cd "$work/build" && "$ctest" -N > "$work/run$run.txt" 2>&1) &
    pids="$pids $!"
  done
  for pid in $pids; do
    wait "$pid" || true
  done
  for run in 1 2 3 4; do
    if ! grep -q "^Total Tests: 3000$" "$work/run$run.txt"; then
      echo "round $round, run $run did not read the whole list:"
      cat "$work/run$run.txt"
      exit 1
    fi
  done
done
echo "every ctest run read the whole list"
