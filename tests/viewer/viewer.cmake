# The program tests run the real viewer; build it first.
add_dependencies(test_viewer_Replay vantorscope)
add_dependencies(test_viewer_XvfbReplay vantorscope)
add_dependencies(test_viewer_XvfbKeys vantorscope vantorexport)

# The drop test acts as the desktop's drag source through Xlib.
find_package(X11)
if(X11_FOUND)
  target_link_libraries(test_viewer_XvfbKeys PRIVATE X11::X11)
  target_compile_definitions(test_viewer_XvfbKeys PRIVATE VANTOR_HAVE_X11=1)
endif()
