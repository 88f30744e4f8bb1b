# Run by CPack after it has installed the files to package and before it builds the .deb: moves
# the binary from <prefix>/<bin dir> to <prefix>/games, where Debian keeps games.
set(_usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(_from "${_usr}/${CPACK_TILT_BINDIR}/tiltorbit")
if(NOT EXISTS "${_from}")
  message(FATAL_ERROR "deb layout: no binary at ${_from}")
endif()
file(MAKE_DIRECTORY "${_usr}/games")
file(RENAME "${_from}" "${_usr}/games/tiltorbit")
file(GLOB _left "${_usr}/${CPACK_TILT_BINDIR}/*")
if(NOT _left)
  file(REMOVE_RECURSE "${_usr}/${CPACK_TILT_BINDIR}")  # an empty folder is not shipped
endif()
