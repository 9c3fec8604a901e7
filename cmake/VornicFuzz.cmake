# Fuzz targets: one source per reader of outside bytes (a LLVMFuzzerTestOneInput), built two ways.
#
# With VORNIC_FUZZ (the fuzz preset: clang with AddressSanitizer, UBSan and libFuzzer's coverage) the
# source becomes the libFuzzer program Fuzz<Name>, which scripts/fuzz runs on the target's corpus; the
# aggregate target "fuzzers" builds them all and only what they link. In every other build the same
# source is linked with a small replay main (Common/ReplayMain.cpp) into FuzzReplay<Name>, and a test
# replays the target's corpus/ folder through it, so that an input that once found a fault is checked
# on every run without the fuzzer.
option(VORNIC_FUZZ "Build the libFuzzer programs of Tests/Fuzz (clang) instead of their corpus replays" OFF)

if(VORNIC_FUZZ AND NOT TARGET fuzzers)
  add_custom_target(fuzzers)
endif()

# The caps every target runs under unless it names its own: one allocation, and the whole process.
set(VORNIC_FUZZ_MALLOC_LIMIT_MB 256)
set(VORNIC_FUZZ_RSS_LIMIT_MB 2048)

# vornic_fuzz_target(<Name> DEPS ... [SOURCES ...] [INCLUDES ...] [REFLECT ...] [MALLOC_LIMIT_MB n]
#                    [MAX_LEN bytes] [TIMEOUT s] [DICT file] [TEST_TIMEOUT s])
# Name's folder holds <Name>Fuzz.cpp and corpus/. Extra SOURCES join it (shared helpers), INCLUDES
# are folders of headers that are not part of a dependency's interface (a module's Private/), REFLECT
# folders whose headers declare reflected types that the program defines (a module's test types). MAX_LEN
# bounds the inputs libFuzzer makes, TIMEOUT one input's time (a hang beyond it is a fault). A target
# one of whose DEPS this build leaves out is left out too.
function(vornic_fuzz_target name)
  cmake_parse_arguments(F "" "MALLOC_LIMIT_MB;MAX_LEN;TIMEOUT;DICT;TEST_TIMEOUT" "DEPS;SOURCES;INCLUDES;REFLECT" ${ARGN})
  foreach(dep ${F_DEPS})
    if((dep MATCHES "::" OR dep MATCHES "^Vornic" OR dep MATCHES "^Engine") AND NOT TARGET ${dep})
      return()
    endif()
  endforeach()
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${name}")
  if(NOT F_MALLOC_LIMIT_MB)
    set(F_MALLOC_LIMIT_MB ${VORNIC_FUZZ_MALLOC_LIMIT_MB})
  endif()
  if(NOT F_TIMEOUT)
    # Generous: on a machine shared with other work, an input that takes milliseconds alone can
    # take seconds.
    set(F_TIMEOUT 25)
  endif()
  if(NOT F_TEST_TIMEOUT)
    set(F_TEST_TIMEOUT 120)
  endif()
  set(srcs "${dir}/${name}Fuzz.cpp" ${F_SOURCES} "${CMAKE_CURRENT_SOURCE_DIR}/Common/FuzzFiles.cpp")
  if(VORNIC_FUZZ)
    set(exe Fuzz${name})
    add_executable(${exe} ${srcs})
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${exe})
    # What scripts/fuzz passes to the program besides the corpus and the run's time.
    set(flags "-malloc_limit_mb=${F_MALLOC_LIMIT_MB}" "-rss_limit_mb=${VORNIC_FUZZ_RSS_LIMIT_MB}" "-timeout=${F_TIMEOUT}")
    if(F_MAX_LEN)
      list(APPEND flags "-max_len=${F_MAX_LEN}")
    endif()
    if(F_DICT)
      list(APPEND flags "-dict=${dir}/${F_DICT}")
    endif()
    list(JOIN flags "\n" flags_text)
    file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/fuzz/${name}.flags" CONTENT "${flags_text}\n")
    file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/fuzz/${name}.corpus" CONTENT "${dir}/corpus\n")
  elseif(VORNIC_BUILD_TESTS)
    set(exe FuzzReplay${name})
    add_executable(${exe} ${srcs} "${CMAKE_CURRENT_SOURCE_DIR}/Common/ReplayMain.cpp")
    target_compile_definitions(${exe} PRIVATE VORNIC_REPLAY_MALLOC_LIMIT_MB="${F_MALLOC_LIMIT_MB}")
    add_test(NAME Fuzz.${name}.EveryCorpusInputIsHandledWithoutAFault
      COMMAND ${exe} --rss-limit-mb ${VORNIC_FUZZ_RSS_LIMIT_MB} "${dir}/corpus")
    set(timeout ${F_TEST_TIMEOUT})
    if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*thread")
      math(EXPR timeout "${timeout} * 4")
      # Some dependencies undefine __SANITIZE_THREAD__ for their users; the replay must still know
      # that the thread sanitizer owns malloc.
      target_compile_definitions(${exe} PRIVATE VORNIC_REPLAY_THREAD_SANITIZER=1)
    endif()
    set_tests_properties(Fuzz.${name}.EveryCorpusInputIsHandledWithoutAFault PROPERTIES LABELS unit TIMEOUT ${timeout})
  else()
    return()
  endif()
  target_include_directories(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/Common" ${F_INCLUDES})
  if(F_REFLECT)
    # One module name in both builds: class paths that seeds hold (/Script/<module>.<class>) name the
    # same classes under the fuzzer and in the replay.
    vornic_reflect(${exe} MODULE Fuzz${name} DIRS ${F_REFLECT})
  endif()
  target_link_libraries(${exe} PRIVATE ${F_DEPS} Threads::Threads)
  target_compile_definitions(${exe} PRIVATE VORNIC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  vornic_target_defaults(${exe})
  # One program per target, each with its own file-local helpers: no unity batches of targets.
  set_target_properties(${exe} PROPERTIES UNITY_BUILD OFF)
endfunction()
