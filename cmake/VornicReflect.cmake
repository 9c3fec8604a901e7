# Reflection: runs the header tool over a module's headers and adds the generated code to its target.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(VORNIC_HEADER_TOOL "${PROJECT_SOURCE_DIR}/Engine/Tools/HeaderTool/HeaderTool.py")

# vornic_reflect(<target> MODULE <Name> DIRS <folders with headers>...)
# Every header of DIRS is read; `<Header>.generated.h` lands in an include folder of the target and the
# tables in <Name>.gen.<k>.cpp shards compiled into it. Only this module regenerates when one of its
# headers changes.
function(vornic_reflect target)
  cmake_parse_arguments(R "" "MODULE" "DIRS" ${ARGN})
  if(NOT R_MODULE)
    set(R_MODULE ${target})
  endif()
  set(headers "")
  foreach(dir ${R_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.h")
    list(APPEND headers ${found})
  endforeach()
  list(SORT headers)

  set(gen "${CMAKE_CURRENT_BINARY_DIR}/Generated/${R_MODULE}")
  set(list_file "${gen}/Headers.txt")
  string(REPLACE ";" "\n" list_text "${headers}")
  file(MAKE_DIRECTORY "${gen}/Inc" "${gen}/Src")
  file(CONFIGURE OUTPUT "${list_file}" CONTENT "${list_text}\n")

  # Outputs known now: a generated header for every header that includes one, and a fixed number of
  # source shards so that a large module still compiles in parallel.
  set(outputs "")
  set(bases "")
  foreach(h ${headers})
    file(STRINGS "${h}" inc REGEX "#[ \t]*include[ \t]*\"[^\"]*\\.generated\\.h\"")
    if(inc)
      get_filename_component(base "${h}" NAME_WE)
      if(NOT base IN_LIST bases)
        list(APPEND bases ${base})
        list(APPEND outputs "${gen}/Inc/${base}.generated.h")
      endif()
    endif()
  endforeach()
  # A generated header left by a header that moved to another module would shadow the new one.
  file(GLOB stale_generated "${gen}/Inc/*.generated.h")
  foreach(g ${stale_generated})
    get_filename_component(gbase "${g}" NAME_WE)
    if(NOT gbase IN_LIST bases)
      file(REMOVE "${g}")
    endif()
  endforeach()
  list(LENGTH bases n)
  math(EXPR shards "(${n} + 15) / 16")
  if(shards LESS 1)
    set(shards 1)
  endif()
  if(shards GREATER 32)
    set(shards 32)
  endif()
  set(sources "")
  math(EXPR last "${shards} - 1")
  foreach(k RANGE ${last})
    list(APPEND sources "${gen}/Src/${R_MODULE}.gen.${k}.cpp")
  endforeach()

  add_custom_command(
    OUTPUT ${outputs} ${sources}
    COMMAND Python3::Interpreter "${VORNIC_HEADER_TOOL}" --module ${R_MODULE} --headers "${list_file}"
            --out-inc "${gen}/Inc" --out-src "${gen}/Src" --shards ${shards}
    DEPENDS ${headers} "${VORNIC_HEADER_TOOL}" "${list_file}"
    COMMENT "Generating reflection code for ${R_MODULE}"
    VERBATIM)
  target_sources(${target} PRIVATE ${sources})
  target_include_directories(${target} PUBLIC "$<BUILD_INTERFACE:${gen}/Inc>")
  set_source_files_properties(${sources} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
