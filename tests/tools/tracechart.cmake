# The chart test runs the tracechart program and decodes PNG files with libpng.
add_dependencies(test_tools_Tracechart tracechart)
target_link_libraries(test_tools_Tracechart PRIVATE PkgConfig::PNG)
