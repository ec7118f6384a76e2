# Our own code builds warning-free with -Wall -Wextra.
function(hlc_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# hlc_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...])
function(hlc_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  hlc_warnings(${name})
  gtest_discover_tests(${name} NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 LABELS "${T_LABELS}")
endfunction()

# hlc_add_qtest(<name> SOURCES ... [LIBS ...] [LABELS ...]) - one Qt Test
# executable run offscreen as one CTest test.
function(hlc_add_qtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
  hlc_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 LABELS "${T_LABELS}")
endfunction()
