# The README's examples run every program of the build.
add_dependencies(test_tools_ReadmeExamples vantorscope idlebot dicebot botcheck tracechart
  vantorrecord vantorexport)
