# botcheck's tests drive players through its engine side and read its messages back with
# the player library.
target_link_libraries(test_tools_Botcheck PRIVATE botcheck_lib player)

# The verdict tests run botcheck on the real players.
add_dependencies(test_tools_BotcheckVerdicts botcheck idlebot dicebot)

# The kit tests record, replay and check the JSON verdict with the real players.
add_dependencies(test_tools_BotcheckKit botcheck idlebot dicebot)

# A player that breaks the contract in the way its first argument names; only the tests
# build and run it.
add_executable(hostile_player ${CMAKE_CURRENT_SOURCE_DIR}/tools/hostile/HostilePlayer.cpp)
target_link_libraries(hostile_player PRIVATE platform)
set_target_properties(hostile_player PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(test_tools_BotcheckKit hostile_player)

# The report's parts: answer times, the list of turns above the budget, the JSON verdict.
target_link_libraries(test_tools_BotcheckReport PRIVATE botcheck_lib)

# The trace source alone.
target_link_libraries(test_tools_BotcheckTraceSource PRIVATE botcheck_lib)

# The collector of a player's drawing records.
target_link_libraries(test_tools_BotcheckDrawings PRIVATE botcheck_lib)
