# The program tests start the real player; build it first.
add_dependencies(test_dicebot_Dicebot dicebot)
