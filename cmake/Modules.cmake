# One static library per subsystem folder, so that each part of the program
# (and its tests) builds and links only what it depends on.
#
#   quilla_module(name DIRS dir... [DEPS module...] [LIBS target...] [EXTRA file...]
#                 [EXCLUDE file...])
#
# Sources are every .cpp directly in the listed folders (relative to src/).
# A folder with no sources yet gives an interface library, so dependants link
# regardless of how far a subsystem has come.
function(quilla_module name)
  cmake_parse_arguments(M "" "" "DIRS;DEPS;LIBS;EXTRA;EXCLUDE" ${ARGN})
  set(srcs ${M_EXTRA})
  foreach(dir IN LISTS M_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp")
    list(APPEND srcs ${found})
  endforeach()
  foreach(file IN LISTS M_EXCLUDE)
    list(REMOVE_ITEM srcs "${PROJECT_SOURCE_DIR}/src/${file}")
  endforeach()
  set(deps "")
  foreach(dep IN LISTS M_DEPS)
    list(APPEND deps quilla_${dep})
  endforeach()
  if(srcs)
    add_library(quilla_${name} STATIC ${srcs})
    target_include_directories(quilla_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(quilla_${name} PUBLIC ${deps} ${M_LIBS} Threads::Threads)
  else()
    add_library(quilla_${name} INTERFACE)
    target_include_directories(quilla_${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(quilla_${name} INTERFACE ${deps} ${M_LIBS} Threads::Threads)
  endif()
endfunction()

#   quilla_test(name DIR dir [DEPS module...])
# One GoogleTest executable per test folder (relative to tests/).
function(quilla_test name)
  cmake_parse_arguments(T "" "DIR" "DEPS;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${T_DIR}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  set(deps "")
  foreach(dep IN LISTS T_DEPS)
    list(APPEND deps quilla_${dep})
  endforeach()
  add_executable(test_${name} ${srcs})
  target_include_directories(test_${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(test_${name} PRIVATE ${deps} ${T_LIBS} quilla_testsupport
                        GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()
