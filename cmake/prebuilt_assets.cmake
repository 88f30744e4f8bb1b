# A build without SDL (TILT_SDL=OFF) cannot draw its assets (the generator needs cairo and lame)
# nor measure its fonts (SDL_ttf): it takes a finished asset folder, TILT_PREBUILT_ASSETS, made
# by an SDL build (its build/assets) or installed by the package (<prefix>/share/tiltorbit), and
# copies it into TILT_ASSETS_DIR, where the binary and the tests look as in every build.
if(TILT_PREBUILT_ASSETS STREQUAL "")
  message(FATAL_ERROR "TILT_SDL=OFF: pass -DTILT_PREBUILT_ASSETS=DIR, an asset folder made by an "
    "SDL build (build/assets) or installed by the package (/usr/share/tiltorbit)")
endif()
get_filename_component(_prebuilt "${TILT_PREBUILT_ASSETS}" ABSOLUTE)
foreach(_file heptagon.png physics/multiple.plist text-metrics.txt Avenir.ttf)
  if(NOT EXISTS "${_prebuilt}/${_file}")
    message(FATAL_ERROR "TILT_PREBUILT_ASSETS=${_prebuilt} has no ${_file}: build the assets "
      "with SDL first (cmake --preset default && cmake --build --preset default)")
  endif()
endforeach()
add_custom_target(tilt_assets ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${_prebuilt}" "${TILT_ASSETS_DIR}"
  COMMENT "Copying the assets from ${_prebuilt}"
  VERBATIM)
