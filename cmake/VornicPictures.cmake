# The portal's own pictures (its logo, the locale flags) are SVG files under Content/; the build
# renders each to a PNG of its drawn size beside the programs (bin/Textures), where the texture
# descriptions' "Image" entries are looked up. rsvg-convert comes from librsvg2-bin
# (scripts/install-deps).
file(GLOB_RECURSE _vornic_picture_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/Content/*.svg")
find_program(VORNIC_RSVG_CONVERT rsvg-convert)
if(NOT VORNIC_RSVG_CONVERT)
  message(WARNING "rsvg-convert was not found (run scripts/install-deps: librsvg2-bin); the portal's logo and flags are not built")
  return()
endif()
set(_vornic_pictures "")
foreach(_source IN LISTS _vornic_picture_sources)
  get_filename_component(_name "${_source}" NAME_WE)
  set(_output "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Textures/${_name}.png")
  add_custom_command(OUTPUT "${_output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Textures"
    COMMAND "${VORNIC_RSVG_CONVERT}" --format=png --output "${_output}" "${_source}"
    DEPENDS "${_source}"
    COMMENT "Rendering the picture ${_name}"
    VERBATIM)
  list(APPEND _vornic_pictures "${_output}")
endforeach()
add_custom_target(VornicPictures ALL DEPENDS ${_vornic_pictures})
