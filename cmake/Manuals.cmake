# Manual pages: written in scdoc's source form under docs/man, made into compressed roff
# at build time when scdoc is installed. Without scdoc the build goes on without them.
include(GNUInstallDirs)
find_program(VANTOR_SCDOC scdoc)
find_program(VANTOR_GZIP gzip)
set(VANTOR_MAN_DIR ${PROJECT_BINARY_DIR}/man)
if(VANTOR_SCDOC AND VANTOR_GZIP)
  file(GLOB vantor_man_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.scd)
  set(vantor_man_pages)
  foreach(source ${vantor_man_sources})
    get_filename_component(page ${source} NAME)
    string(REGEX REPLACE "\\.scd$" "" page ${page})        # vantorscope.1
    string(REGEX REPLACE "^.*\\." "" section ${page})       # 1
    set(output ${VANTOR_MAN_DIR}/${page}.gz)
    # gzip -n keeps no name or time stamp, so the same source gives the same page.
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VANTOR_MAN_DIR}
      COMMAND sh -c "\"$1\" < \"$2\" > \"$4.roff\" && \"$3\" -9n < \"$4.roff\" > \"$4\" && rm \"$4.roff\""
              sh ${VANTOR_SCDOC} ${source} ${VANTOR_GZIP} ${output}
      DEPENDS ${source} COMMENT "Manual page ${page}" VERBATIM)
    list(APPEND vantor_man_pages ${output})
    install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT docs)
  endforeach()
  add_custom_target(manpages ALL DEPENDS ${vantor_man_pages})
else()
  message(STATUS "scdoc not found: the manual pages are left out (bash scripts/setup.sh installs it)")
endif()
