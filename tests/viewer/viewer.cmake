# The program tests run the real viewer; build it first.
add_dependencies(test_viewer_Replay vantorscope)
add_dependencies(test_viewer_XvfbReplay vantorscope)
