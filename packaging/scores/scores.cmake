# The score server's package, tiltorbit-scores (the CPack component "scores"; included by
# packaging/CMakeLists.txt when the server is built):
#   sbin/tiltorbit-scores                       the server (its verifier plays with the game's
#                                               assets of the tiltorbit package)
#   lib/systemd/system/tiltorbit-scores.service the unit (its own dynamic user, hardened)
#   etc/default/tiltorbit-scores                the service's flags (the .deb's /etc, a conffile)
#   share/man/man8/tiltorbit-scores.8.gz        the manual page
#   share/doc/tiltorbit-scores/                 copyright, changelog.Debian.gz
# The unit and the defaults are written for the .deb's paths (/usr/sbin, /etc/default).
set(_scores_gen ${CMAKE_CURRENT_BINARY_DIR}/scores)
set(TILT_SCORES_EXEC "/usr/${CMAKE_INSTALL_SBINDIR}/tiltorbit-scores")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/scores/tiltorbit-scores.service.in
  ${_scores_gen}/tiltorbit-scores.service @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/scores/tiltorbit-scores.8.in
  ${_scores_gen}/tiltorbit-scores.8 @ONLY)
add_custom_command(
  OUTPUT ${_scores_gen}/tiltorbit-scores.8.gz
  COMMAND gzip -9nkf ${_scores_gen}/tiltorbit-scores.8
  DEPENDS ${_scores_gen}/tiltorbit-scores.8
  COMMENT "Compressing the score server's manual page"
  VERBATIM)
add_custom_target(tilt_scores_package_files ALL DEPENDS ${_scores_gen}/tiltorbit-scores.8.gz)

install(TARGETS tiltorbit-scores RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT scores)
install(FILES ${_scores_gen}/tiltorbit-scores.service
  DESTINATION lib/systemd/system COMPONENT scores)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/scores/tiltorbit-scores.default
  DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/default RENAME tiltorbit-scores
  PERMISSIONS OWNER_READ OWNER_WRITE COMPONENT scores)
install(FILES ${_scores_gen}/tiltorbit-scores.8.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT scores)
install(FILES ${_gen}/copyright ${_gen}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tiltorbit-scores COMPONENT scores)

set(CPACK_DEBIAN_SCORES_PACKAGE_NAME tiltorbit-scores)
set(CPACK_DEBIAN_SCORES_DESCRIPTION "score server of the tiltorbit game
The global leaderboard of tiltorbit, as a service. A client sends the
replay of a lost game; the server plays it again headless under the rules
of its own build and stores the score the replay reaches, in SQLite or in
a PostgreSQL database that several servers share. HTTP API, Prometheus
metrics, a systemd unit and an online backup command.")
# The verifier plays with the game's assets, which the game's package holds.
set(CPACK_DEBIAN_SCORES_PACKAGE_DEPENDS "tiltorbit (= ${_deb_version})")
set(CPACK_DEBIAN_SCORES_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/scores/conffiles)
list(APPEND CPACK_COMPONENTS_ALL scores)
