# What ships beside the programs (bash completion, icons, the package's documents) and the
# Debian package that `cpack -G DEB` makes of the whole install (scripts/package.sh).
include(GNUInstallDirs)

set(VANTOR_PROGRAMS vantorscope idlebot dicebot botcheck vantorrecord tracechart vantorexport)

# One completion script serves every program; bash-completion loads it by the name of the
# program being completed.
foreach(program ${VANTOR_PROGRAMS})
  install(FILES ${PROJECT_SOURCE_DIR}/completions/vantor.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program}
          COMPONENT shell)
endforeach()

# The viewer's icon, also shown for trace files in file managers.
install(FILES ${PROJECT_SOURCE_DIR}/desktop/vantorscope.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT desktop)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/vantorscope.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes
        RENAME application-x-vantor-trace.svg COMPONENT desktop)

# The package's documents: copyright, the change log and a trace to try.
set(vantor_docdir ${CMAKE_INSTALL_DATADIR}/doc/vantor)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
               ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
              ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${vantor_docdir} COMPONENT docs)
install(FILES ${PROJECT_SOURCE_DIR}/samples/demo.trace
        DESTINATION ${vantor_docdir}/examples COMPONENT docs)

# The Debian package. It is staged through DESTDIR, so the install step that refreshes
# the desktop's caches in a live prefix leaves them out: Debian's triggers make them on
# the machine that installs the package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vantor developers")
set(CPACK_PACKAGE_CONTACT "The Vantor developers <vantor@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "replay viewer, players and tools for the Vantor game")
# The long description; CPack puts the summary above it and indents its lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vantor is a two-player game of sleds, trails and pucks on an ice field.
This package holds the replay viewer vantorscope, the example players idlebot
and dicebot, the player checker botcheck, and the tools vantorrecord,
tracechart and vantorexport, with their manual pages and bash completion.")
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg, fonts-dejavu-core")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
