# The kits' tests run the kits through botcheck and compare their readers with the player
# library's. The C kit is built here from its one file; Python and Node are looked for in
# the system's folders first (a version manager's shims start far slower).
add_executable(kitbot_c ${PROJECT_SOURCE_DIR}/kits/c/bot.c)
set_target_properties(kitbot_c PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(kitbot_c PRIVATE m)

find_program(VANTOR_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(VANTOR_PYTHON3 python3)
find_program(VANTOR_NODE NAMES node nodejs PATHS /usr/bin NO_DEFAULT_PATH)
find_program(VANTOR_NODE NAMES node nodejs)
target_compile_definitions(test_kits_Kits PRIVATE VANTOR_PYTHON3="${VANTOR_PYTHON3}"
  VANTOR_NODE="${VANTOR_NODE}" VANTOR_KIT_C="$<TARGET_FILE:kitbot_c>"
  VANTOR_KIT_CPP="$<TARGET_FILE:kitbot>")
target_link_libraries(test_kits_Kits PRIVATE player)
add_dependencies(test_kits_Kits botcheck kitbot kitbot_c)
