# The desktop install test runs `cmake --install` on this build tree.
target_compile_definitions(test_support_DesktopInstall PRIVATE
  VANTOR_CMAKE="${CMAKE_COMMAND}" VANTOR_BUILD_DIR="${CMAKE_BINARY_DIR}")
