# botcheck's tests drive players through its engine side and read its messages back with
# the player library.
target_link_libraries(test_tools_Botcheck PRIVATE botcheck_lib player)

# The verdict tests run botcheck on the real players.
add_dependencies(test_tools_BotcheckVerdicts botcheck idlebot dicebot)

# The kit tests record, replay and check the JSON verdict with the real players.
add_dependencies(test_tools_BotcheckKit botcheck idlebot dicebot)
