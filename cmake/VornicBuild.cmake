# Shared build rules for every target of the project.

# GCC 12 miscompiles calls through pointers to member functions under its vptr check (part of
# -fsanitize=undefined): the object expression is computed on the virtual-function branch only, so a
# call to a non-virtual member runs on a stale register. That check is left out; the others stay.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*undefined")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fno-sanitize=vptr>)
endif()
# GCC warns that ThreadSanitizer does not model std::atomic_thread_fence, which Boost.Asio's handler
# blocks use; with warnings as errors no file that includes Asio would build under -fsanitize=thread.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*thread")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-tsan>)
endif()

# Debug sections are compressed in object files and when linking: the objects, test programs and
# libraries of the full suite carry several gigabytes of debug information, which would otherwise not
# fit a small build disk. Debuggers and the sanitizers' symbolizer read compressed sections.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-gz=zlib)
  add_link_options(LINKER:--compress-debug-sections=zlib)
  # The compiler hands its assembly to the assembler through a pipe, not a temporary file: with
  # debug information the assembly of one unity batch runs to hundreds of megabytes of text, and a
  # parallel build writes many of them to /tmp at once.
  add_compile_options(-pipe)
endif()

# VORNIC_DEBUG_INFO=lines keeps line tables only (-g1, after the build type's -g so it wins): the
# sanitizers' stack traces and crash reports still name function, file and line, and the build tree
# takes about half the disk. scripts/run and scripts/test build this way (scripts/lib/configure); a
# developer's own configuration keeps the build type's full debug information.
set(VORNIC_DEBUG_INFO "full" CACHE STRING "Debug information: full (as the build type says) or lines")
set_property(CACHE VORNIC_DEBUG_INFO PROPERTY STRINGS full lines)
if(VORNIC_DEBUG_INFO STREQUAL "lines")
  add_compile_options(-g1)
elseif(NOT VORNIC_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "VORNIC_DEBUG_INFO must be full or lines, not '${VORNIC_DEBUG_INFO}'")
endif()

# Flags for our own code: warnings on, exact IEEE floating point, no host tuning.
function(_vornic_compile_flags target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra
    $<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>
    -ffp-contract=off -fno-fast-math)
  if(VORNIC_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Our own targets: their flags, unity batches (VORNIC_UNITY) and, at the end of the configuration,
# the shared precompiled core headers (VORNIC_PCH); see VornicBuildSpeed.cmake.
function(vornic_target_defaults target)
  _vornic_compile_flags(${target})
  if(VORNIC_UNITY)
    # Files of a batch are compiled as one, so the headers they share are read and their inline
    # code generated once per batch. A file that cannot share a batch (a clash of file-local names
    # with a neighbour) gets the source property SKIP_UNITY_BUILD_INCLUSION.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VORNIC_UNITY_BATCH_SIZE})
    # Every merged file counts as an included one, for which GCC warns about classes that use
    # types of an unnamed namespace (test fixtures do, file by file). GCC 12 also warns falsely
    # about std::string's copies (-Warray-bounds) once a batch lets it inline more; that warning
    # stays shown but does not fail the build (files built on their own still fail on it).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage;-Wno-error=array-bounds>")
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY VORNIC_OWN_TARGETS ${target})
endfunction()

# Collects the sources of a module laid out as Public/, Private/ (and optionally extra folders).
function(vornic_collect_sources out dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    "${dir}/Public/*.h" "${dir}/Public/*.hpp" "${dir}/Public/*.inl"
    "${dir}/Private/*.h" "${dir}/Private/*.hpp" "${dir}/Private/*.inl"
    "${dir}/Private/*.cpp" "${dir}/Private/*.c")
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# vornic_module(<target> [ALIAS ns::name] [DIR dir] [API FOO_API] [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# A shared library built from DIR/Public and DIR/Private. Shared libraries keep the static
# registration objects (console variables, modules, reflection tables) that a static link would drop.
function(vornic_module target)
  cmake_parse_arguments(M "" "ALIAS;DIR;API" "PUBLIC_DEPS;PRIVATE_DEPS;PUBLIC_DEFS" ${ARGN})
  if(NOT M_DIR)
    set(M_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  vornic_collect_sources(srcs "${M_DIR}")
  add_library(${target} SHARED ${srcs})
  if(M_ALIAS)
    add_library(${M_ALIAS} ALIAS ${target})
  endif()
  target_include_directories(${target} PUBLIC "${M_DIR}/Public" PRIVATE "${M_DIR}/Private")
  target_link_libraries(${target} PUBLIC ${M_PUBLIC_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  # Engine-style export macro (FOO_API); symbols are visible by default on this platform.
  if(M_API)
    target_compile_definitions(${target} PUBLIC "${M_API}=")
  endif()
  if(M_PUBLIC_DEFS)
    target_compile_definitions(${target} PUBLIC ${M_PUBLIC_DEFS})
  endif()
  vornic_target_defaults(${target})
endfunction()

# vornic_tests(<target> DIR dir DEPS ... [LABELS ...] [SOURCES ...] [SERIAL] [VIEWERS]
#              [FORKING_SUITES suite...])
# One GoogleTest executable per test folder; every test is registered with CTest (each test on its
# own, or the tests of a suite in batches: VORNIC_TEST_BATCH, cmake/VornicTestDiscovery.cmake).
# VIEWERS: each test starts viewer processes of its own (see the "viewers" slots below).
# FORKING_SUITES: suites whose tests start child processes (through the code under test too).
function(vornic_tests target)
  if(NOT VORNIC_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "NORECURSE;SERIAL;VIEWERS" "DIR;TIMEOUT;PROCESSORS" "DEPS;LABELS;SOURCES;ENV;FORKING_SUITES" ${ARGN})
  if(NOT T_DIR)
    set(T_DIR "${CMAKE_CURRENT_SOURCE_DIR}/Tests")
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # Under ThreadSanitizer every test runs several times slower; its time limit grows with it.
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*thread")
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 4")
  endif()
  if(T_NORECURSE)
    set(srcs ${T_SOURCES})
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${T_DIR}/*.cpp" "${T_DIR}/*.h")
    list(APPEND srcs ${T_SOURCES})
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  # Every test program starts without the caller's settings of the system (Tests/Environment).
  if(NOT TARGET VornicTestEnvironment)
    add_library(VornicTestEnvironment OBJECT "${PROJECT_SOURCE_DIR}/Tests/Environment/CallerEnvironment.cpp")
    vornic_target_defaults(VornicTestEnvironment)
    # Its headers (conditions a test sets for its own scope) serve every test program.
    target_include_directories(VornicTestEnvironment INTERFACE "${PROJECT_SOURCE_DIR}/Tests/Environment")
  endif()
  target_link_libraries(${target} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads VornicTestEnvironment)
  target_compile_definitions(${target} PRIVATE
    VORNIC_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VORNIC_BINARY_DIR="${PROJECT_BINARY_DIR}"
    VORNIC_TEST_DIR="${T_DIR}")
  vornic_target_defaults(${target})
  set(props LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
  if(T_ENV)
    list(APPEND props ENVIRONMENT "${T_ENV}")
  endif()
  # Integration tests (whole processes) take the longest. CTest starts the costliest first; a fresh
  # tree has no timings of its own yet, so they are marked costly: started early, they do not hold
  # the end of a parallel run while the cores stand idle. Tests that start viewers of their own come
  # first of all. They wait on their viewers far more than they compute (well under a core each), so
  # each takes one slot of the run, and one of the two "viewers" slots of the resource file
  # (scripts/lib/test-resources.json): two run at once from the start, beside other tests, and the
  # next one takes the place of one that ends. (A test holding several slots would wait until that
  # many stood free at once, which other tests, taking each slot as it frees, never let happen
  # before the end of the run.)
  if(T_VIEWERS)
    list(APPEND props COST 1000 RESOURCE_GROUPS "viewers:1")
  elseif("integration" IN_LIST T_LABELS)
    list(APPEND props COST 100)
  endif()
  # Tests that play in real time (sound cards) run alone, so a busy machine does not starve them.
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  # Tests that start several processes of their own count for that many of the run's slots.
  if(T_PROCESSORS)
    list(APPEND props PROCESSORS ${T_PROCESSORS})
  endif()
  # Suites whose file starts a prosody server are integration tests, whatever their program's label:
  # they are discovered apart with their own label.
  set(server_suites "")
  if(T_LABELS STREQUAL "unit")
    foreach(src ${srcs})
      if(src MATCHES "\\.cpp$")
        file(STRINGS "${src}" uses REGEX "#include \"(Tests/)?XmppTestServer.h\"" LIMIT_COUNT 1)
        if(uses)
          file(STRINGS "${src}" lines REGEX "^TEST(_F|_P)?\\([A-Za-z0-9_]+,")
          foreach(line ${lines})
            string(REGEX REPLACE "^TEST(_F|_P)?\\(([A-Za-z0-9_]+),.*" "\\2" suite "${line}")
            list(APPEND server_suites "${suite}.*" "*/${suite}.*")
          endforeach()
        endif()
      endif()
    endforeach()
    list(REMOVE_DUPLICATES server_suites)
  endif()
  # Under ThreadSanitizer a process that started a child from several threads may start no thread
  # after it (its runtime ends the process), so a suite that starts processes runs one test a
  # process there: a batch's later tests would start threads in the process the first one forked.
  set(forking_suites "")
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*thread")
    foreach(suite ${T_FORKING_SUITES})
      list(APPEND forking_suites "${suite}.*" "*/${suite}.*")
    endforeach()
  endif()
  # Listing a sanitizer build's tests on a busy machine can take longer than the default 5 s.
  set(apart "")
  if(server_suites)
    list(JOIN server_suites ":" server_filter)
    set(server_props ${props})
    list(TRANSFORM server_props REPLACE "^unit$" "integration")
    list(APPEND server_props COST 100)
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      TEST_FILTER "${server_filter}"
      PROPERTIES ${server_props})
    list(APPEND apart ${server_suites})
  endif()
  if(forking_suites)
    list(JOIN forking_suites ":" forking_filter)
    # Tests with a cost are listed one a process (cmake/VornicTestDiscovery.cmake).
    set(forking_props ${props})
    if(NOT "COST" IN_LIST forking_props)
      list(APPEND forking_props COST 10)
    endif()
    if(server_suites)
      string(APPEND forking_filter "-${server_filter}")
    endif()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      TEST_FILTER "${forking_filter}"
      PROPERTIES ${forking_props})
    list(APPEND apart ${forking_suites})
  endif()
  if(apart)
    list(JOIN apart ":" apart_filter)
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      TEST_FILTER "-${apart_filter}"
      PROPERTIES ${props})
  else()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      PROPERTIES ${props})
  endif()
endfunction()

# vornic_benchmark(<target> SOURCES ... DEPS ...)
function(vornic_benchmark target)
  if(NOT VORNIC_BUILD_BENCHMARKS OR NOT TARGET benchmark::benchmark)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  # A benchmark of a part that this build leaves out is left out too.
  foreach(dep ${B_DEPS})
    if(dep MATCHES "::" AND NOT TARGET ${dep})
      return()
    endif()
  endforeach()
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main)
  vornic_target_defaults(${target})
endfunction()

# vornic_test_folders(<prefix> DEPS ...): one test executable per sub-folder of Tests/
# (<prefix><Folder>), plus <prefix> for the files directly in Tests/. Keeps areas apart so that
# one area's tests build and run on their own.
function(vornic_test_folders prefix)
  cmake_parse_arguments(F "" "" "DEPS;LABELS" ${ARGN})
  set(tests_dir "${CMAKE_CURRENT_SOURCE_DIR}/Tests")
  file(GLOB top CONFIGURE_DEPENDS "${tests_dir}/*.cpp")
  if(top)
    vornic_tests(${prefix} DIR "${tests_dir}" DEPS ${F_DEPS} LABELS ${F_LABELS} SOURCES ${top} NORECURSE)
  endif()
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS "${tests_dir}/*")
  foreach(child ${children})
    if(IS_DIRECTORY "${child}")
      get_filename_component(area "${child}" NAME)
      vornic_tests(${prefix}${area} DIR "${child}" DEPS ${F_DEPS} LABELS ${F_LABELS})
    endif()
  endforeach()
endfunction()

include(VornicBuildSpeed)
