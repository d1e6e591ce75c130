# The install test installs every program, so each must be built before it runs.
add_dependencies(test_support_DesktopInstall vantorscope idlebot dicebot botcheck tracechart
  vantorrecord vantorexport)
