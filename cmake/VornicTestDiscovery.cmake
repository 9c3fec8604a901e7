# Test programs are listed when ctest starts (DISCOVERY_MODE PRE_TEST), and a program's list is written
# again whenever the program is newer than it. Two ctest runs in one build tree can do that at once;
# written in place, one run would read the list while the other is half-way through it. Here each
# listing goes to a file of its own that is then renamed over the list, so a run reads either the old
# list or the new one, whole.
#
# Included after GoogleTest: the module's listing script stays what runs the program and writes the
# list; only the file it writes to changes.
set(vornic_gtest_listing_script "${_GOOGLETEST_DISCOVER_TESTS_SCRIPT}")
set(_GOOGLETEST_DISCOVER_TESTS_SCRIPT "${CMAKE_BINARY_DIR}/VornicListTests.cmake")
file(CONFIGURE OUTPUT "${_GOOGLETEST_DISCOVER_TESTS_SCRIPT}" @ONLY CONTENT [=[
# Made by cmake/VornicTestDiscovery.cmake: lists a test program into a private file, then renames it
# into place. ctest includes this once per program; the functions are defined once per run.
include_guard(GLOBAL)
include("@vornic_gtest_listing_script@")
function(gtest_discover_tests_impl)
  set(args ${ARGN})
  list(FIND args CTEST_FILE at)
  if(at LESS 0)
    _gtest_discover_tests_impl(${args})
    return()
  endif()
  math(EXPR at "${at} + 1")
  list(GET args ${at} list_file)
  string(RANDOM LENGTH 16 tag)
  set(private_file "${list_file}.${tag}.new")
  list(REMOVE_AT args ${at})
  list(INSERT args ${at} "${private_file}")
  _gtest_discover_tests_impl(${args})
  file(RENAME "${private_file}" "${list_file}")
endfunction()
]=])
