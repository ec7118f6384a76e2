# Our own code builds warning-free with -Wall -Wextra.
function(hlc_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Every test belongs to a suite that `ctest -L <suite>` selects: core (core
# unit tests), gui (offscreen windows and widgets), e2e (against a running
# hlc20-sim), simulator (hlc20-sim's own tests), modbus_link (the library).
# A test added without one of them would run only in the full suite.
function(hlc_require_suite_label name)
  foreach(label IN LISTS ARGN)
    if(label IN_LIST HLC_TEST_SUITES)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "test ${name}: LABELS must name one of: ${HLC_TEST_SUITES}")
endfunction()
set(HLC_TEST_SUITES core gui e2e simulator modbus_link)

# hlc_add_gtest(<name> SOURCES ... [LIBS ...] LABELS <suite> [...])
function(hlc_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  hlc_require_suite_label(${name} ${T_LABELS})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  hlc_warnings(${name})
  gtest_discover_tests(${name} NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 LABELS "${T_LABELS}")
endfunction()

# hlc_add_qtest(<name> SOURCES ... [LIBS ...] LABELS <suite> [...]) - one Qt
# Test executable run offscreen as one CTest test.
function(hlc_add_qtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  hlc_require_suite_label(${name} ${T_LABELS})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
  hlc_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 LABELS "${T_LABELS}")
endfunction()
