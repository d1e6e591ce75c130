# Install rules (cmake --install): the programs, and for a desktop start of the viewer
# its desktop entry and the MIME type of trace files (*.trace). The desktop files form
# the component "desktop".
include(GNUInstallDirs)

foreach(program vantorscope idlebot dicebot botcheck tracechart vantorrecord vantorexport)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
  endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/desktop/vantorscope.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/vantor-trace.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages COMPONENT desktop)

# The desktop reads MIME types and the applications for them from caches; refresh them
# when installing straight into the prefix (a staged DESTDIR install leaves that to the
# package).
install(CODE "set(VANTOR_DATADIR \"${CMAKE_INSTALL_DATADIR}\")" COMPONENT desktop)
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    if(IS_ABSOLUTE "${VANTOR_DATADIR}")
      set(vantor_share "${VANTOR_DATADIR}")
    else()
      set(vantor_share "${CMAKE_INSTALL_PREFIX}/${VANTOR_DATADIR}")
    endif()
    find_program(VANTOR_UPDATE_MIME update-mime-database)
    if(VANTOR_UPDATE_MIME)
      message(STATUS "Updating the MIME database in ${vantor_share}/mime")
      execute_process(COMMAND "${VANTOR_UPDATE_MIME}" "${vantor_share}/mime")
    endif()
    find_program(VANTOR_UPDATE_DESKTOP update-desktop-database)
    if(VANTOR_UPDATE_DESKTOP)
      execute_process(COMMAND "${VANTOR_UPDATE_DESKTOP}" "${vantor_share}/applications")
    endif()
  endif()
]] COMPONENT desktop)
