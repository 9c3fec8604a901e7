# Test programs are listed when ctest starts (DISCOVERY_MODE PRE_TEST), and a program's list is written
# again whenever the program is newer than it. Two ctest runs in one build tree can do that at once;
# written in place, one run would read the list while the other is half-way through it. Here each
# listing goes to a file of its own that is then renamed over the list, so a run reads either the old
# list or the new one, whole.
#
# VORNIC_TEST_BATCH chooses what one ctest test is. 0: one GoogleTest test, in a process of its own
# (GoogleTest's listing script writes the list). N > 0: up to N tests of one suite, run in one process
# as GoogleTest runs a program's tests by default. The sanitizer builds batch their tests: loading
# their programs costs about a second a process (the viewer's library carries millions of relocations
# of the checks' own data), more than most of their tests take. The default build keeps every test on
# its own, so a test that leans on what an earlier one left behind still fails there.
#
# Included after GoogleTest: the module's listing script stays what runs the program and writes the
# list of single tests; only the file it writes to changes.
set(VORNIC_TEST_BATCH 0 CACHE STRING "Tests of one suite run in one process, up to this many (0: every test on its own)")
if(NOT VORNIC_TEST_BATCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "VORNIC_TEST_BATCH must be a whole number, not '${VORNIC_TEST_BATCH}'")
endif()
set(vornic_gtest_listing_script "${_GOOGLETEST_DISCOVER_TESTS_SCRIPT}")
set(vornic_test_batch "${VORNIC_TEST_BATCH}")
set(_GOOGLETEST_DISCOVER_TESTS_SCRIPT "${CMAKE_BINARY_DIR}/VornicListTests.cmake")
file(CONFIGURE OUTPUT "${_GOOGLETEST_DISCOVER_TESTS_SCRIPT}" @ONLY CONTENT [=[
# Made by cmake/VornicTestDiscovery.cmake: lists a test program into a private file, then renames it
# into place. ctest includes this once per program; the functions are defined once per run.
include_guard(GLOBAL)
include("@vornic_gtest_listing_script@")
set(vornic_test_batch @vornic_test_batch@)

# A value as a bracket argument of the list file.
function(vornic_quoted value out)
  set(equals "=")
  while(value MATCHES "\\]${equals}\\]")
    string(APPEND equals "=")
  endwhile()
  set(${out} "[${equals}[${value}]${equals}]" PARENT_SCOPE)
endfunction()

# Writes the list of batches: each batch is up to vornic_test_batch tests of one suite, named
# "<program>/<suite>" (with " #<n>" for the second and later batches of a suite), run through one
# filter that names its tests. Disabled tests are left out, as GoogleTest leaves them out.
function(vornic_list_batches)
  cmake_parse_arguments("" ""
    "NO_PRETTY_TYPES;NO_PRETTY_VALUES;TEST_EXECUTABLE;TEST_WORKING_DIR;TEST_PREFIX;TEST_SUFFIX;TEST_LIST;CTEST_FILE;TEST_DISCOVERY_TIMEOUT;TEST_XML_OUTPUT_DIR;TEST_FILTER"
    "TEST_EXTRA_ARGS;TEST_PROPERTIES;TEST_EXECUTOR" ${ARGN})
  set(filter_args "")
  if(_TEST_FILTER)
    set(filter_args "--gtest_filter=${_TEST_FILTER}")
  endif()
  execute_process(COMMAND ${_TEST_EXECUTOR} "${_TEST_EXECUTABLE}" --gtest_list_tests ${filter_args}
    WORKING_DIRECTORY "${_TEST_WORKING_DIR}" TIMEOUT ${_TEST_DISCOVERY_TIMEOUT}
    OUTPUT_VARIABLE output RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(REPLACE "\n" "\n    " output "${output}")
    message(FATAL_ERROR "Error running test program '${_TEST_EXECUTABLE}' to list its tests (${result}):\n    ${output}\n")
  endif()
  # "Suite." lines, each followed by its "  Test" lines; either may end in a "  # ..." comment.
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "  +#.*" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "(^|/)DISABLED_")
        set(suite "")
      else()
        list(APPEND suites "${suite}")
        set(tests_${suite} "")
      endif()
    elseif(line MATCHES "^  +([^ ]+)$" AND NOT suite STREQUAL "")
      set(test "${CMAKE_MATCH_1}")
      if(NOT test MATCHES "^DISABLED_")
        list(APPEND tests_${suite} "${suite}.${test}")
      endif()
    endif()
  endforeach()
  get_filename_component(program "${_TEST_EXECUTABLE}" NAME)
  # Each batch has the time of one test for each of its tests, at most 20 minutes.
  set(properties ${_TEST_PROPERTIES})
  list(FIND properties TIMEOUT at)
  set(timeout 120)
  if(at GREATER_EQUAL 0)
    math(EXPR value_at "${at} + 1")
    list(GET properties ${value_at} timeout)
    list(REMOVE_AT properties ${at} ${value_at})
  endif()
  set(script "")
  set(names "")
  foreach(suite IN LISTS suites)
    set(tests ${tests_${suite}})
    list(LENGTH tests count)
    set(index 0)
    set(batch 1)
    while(index LESS count)
      set(names_in_batch "")
      set(taken 0)
      while(index LESS count AND taken LESS vornic_test_batch)
        list(GET tests ${index} test)
        list(APPEND names_in_batch "${test}")
        math(EXPR index "${index} + 1")
        math(EXPR taken "${taken} + 1")
      endwhile()
      set(name "${_TEST_PREFIX}${program}/${suite}${_TEST_SUFFIX}")
      if(batch GREATER 1)
        string(APPEND name " #${batch}")
      endif()
      list(JOIN names_in_batch ":" filter)
      math(EXPR batch_timeout "${timeout} * ${taken}")
      if(batch_timeout GREATER 1200)
        set(batch_timeout 1200)
      endif()
      if(batch_timeout LESS timeout)
        set(batch_timeout ${timeout})
      endif()
      vornic_quoted("${name}" quoted_name)
      vornic_quoted("--gtest_filter=${filter}" quoted_filter)
      vornic_quoted("${_TEST_EXECUTABLE}" quoted_exe)
      vornic_quoted("${_TEST_WORKING_DIR}" quoted_dir)
      set(command "add_test(${quoted_name}")
      foreach(part IN LISTS _TEST_EXECUTOR)
        vornic_quoted("${part}" quoted_part)
        string(APPEND command " ${quoted_part}")
      endforeach()
      string(APPEND command " ${quoted_exe} ${quoted_filter}")
      foreach(arg IN LISTS _TEST_EXTRA_ARGS)
        vornic_quoted("${arg}" quoted_arg)
        string(APPEND command " ${quoted_arg}")
      endforeach()
      string(APPEND script "${command})\n")
      # Larger batches start first, after the tests marked costly.
      set(props "")
      foreach(value IN LISTS properties)
        vornic_quoted("${value}" quoted_value)
        string(APPEND props " ${quoted_value}")
      endforeach()
      string(APPEND script "set_tests_properties(${quoted_name} PROPERTIES WORKING_DIRECTORY ${quoted_dir} TIMEOUT ${batch_timeout}${props})\n")
      string(APPEND script "set_tests_properties(${quoted_name} PROPERTIES COST ${taken})\n")
      string(APPEND names " ${quoted_name}")
      math(EXPR batch "${batch} + 1")
    endwhile()
  endforeach()
  string(APPEND script "set(${_TEST_LIST}${names})\n")
  file(WRITE "${_CTEST_FILE}" "${script}")
endfunction()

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
  # Tests marked costly (integration tests: servers and processes of their own) stay on their own:
  # their start is small beside their run, and a batch of them would hold its slots for long.
  cmake_parse_arguments(_vornic "" "" "TEST_PROPERTIES" ${args})
  if(vornic_test_batch GREATER 0 AND NOT _vornic_TEST_PROPERTIES MATCHES "(^|;)COST(;|$)")
    vornic_list_batches(${args})
  else()
    _gtest_discover_tests_impl(${args})
  endif()
  file(RENAME "${private_file}" "${list_file}")
endfunction()
]=])
