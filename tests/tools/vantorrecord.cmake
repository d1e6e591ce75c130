# The recorder's command-line test runs the vantorrecord program.
add_dependencies(test_tools_Vantorrecord vantorrecord)
add_dependencies(test_tools_Vantorrecord vantorexport)
