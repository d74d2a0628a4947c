# The `demo_game` test: writes the demo game once per test run into OUT, for
# every test that plays it (see demoGame() in TestPaths). Written beside and
# renamed into place, so that no test sees a half-written game.
#   cmake -DTOOL=quilla-demo -DOUT=dir -P MakeDemoGame.cmake
file(REMOVE_RECURSE "${OUT}.tmp")
execute_process(COMMAND "${TOOL}" "${OUT}.tmp" RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "quilla-demo failed: ${result}")
endif()
file(REMOVE_RECURSE "${OUT}")
file(RENAME "${OUT}.tmp" "${OUT}")
