# Checks of what the programs ship beside them: bash completion, manual pages and the
# Debian package. They run the shipped files themselves, from the shell.
set(vantor_package_tests ${CMAKE_CURRENT_SOURCE_DIR}/package)
add_test(NAME package.completion
         COMMAND bash ${vantor_package_tests}/completion.sh ${PROJECT_SOURCE_DIR}/completions/vantor.bash)
if(VANTOR_SCDOC AND VANTOR_GZIP)
  add_test(NAME package.man_pages
           COMMAND bash ${vantor_package_tests}/man_pages.sh ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${VANTOR_MAN_DIR})
  set(vantor_with_man 1)
else()
  add_test(NAME package.man_pages COMMAND sh -c
           "echo 'scdoc is not installed, so no manual page was built (bash scripts/setup.sh installs it)'; exit 77")
  set_tests_properties(package.man_pages PROPERTIES SKIP_RETURN_CODE 77)
  set(vantor_with_man 0)
endif()
add_test(NAME package.debian
         COMMAND bash ${vantor_package_tests}/debian_package.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${vantor_with_man})
set_tests_properties(package.debian PROPERTIES TIMEOUT 600)
# The sanitizer run leaves these out (their label says why they are apart).
set_tests_properties(package.completion package.man_pages package.debian PROPERTIES LABELS package)
