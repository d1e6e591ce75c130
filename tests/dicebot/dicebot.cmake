# The program tests start the real player, and some of them run it through botcheck.
add_dependencies(test_dicebot_Dicebot dicebot)
add_dependencies(test_dicebot_Botcheck dicebot botcheck)
