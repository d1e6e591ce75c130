# The program tests run the real Idlebot through botcheck; build both first.
add_dependencies(test_idlebot_Idlebot idlebot botcheck)
add_dependencies(test_idlebot_Match idlebot botcheck)
