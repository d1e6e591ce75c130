# The README's examples run every program of the build, the C++ kit's player among them.
add_dependencies(test_tools_ReadmeExamples vantorscope idlebot dicebot botcheck tracechart
  vantorrecord vantorexport)
if(TARGET kitbot)
  add_dependencies(test_tools_ReadmeExamples kitbot)
endif()
