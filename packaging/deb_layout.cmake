# Run by CPack after it has installed the files to package and before it builds the .debs
# (each component in a folder of its own): moves the game's binary from <prefix>/<bin dir> to
# <prefix>/games, where Debian keeps games, and the score server's defaults from <prefix>/etc to
# /etc.
set(_game "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/game")
set(_usr "${_game}${CPACK_PACKAGING_INSTALL_PREFIX}")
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

set(_scores "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/scores")
set(_etc "${_scores}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_TILT_SYSCONFDIR}")
if(EXISTS "${_etc}")
  file(RENAME "${_etc}" "${_scores}/etc")
endif()
