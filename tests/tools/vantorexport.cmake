# vantorexport's tests: its modules in-process (vantorexport_lib, with the viewer's
# renderer as the reference) and the program itself; PNG and GIF files are decoded with
# libpng and giflib.
add_dependencies(test_tools_Vantorexport vantorexport botcheck kitbot)
target_link_libraries(test_tools_Vantorexport PRIVATE vantorexport_lib PkgConfig::PNG GIF::GIF)
