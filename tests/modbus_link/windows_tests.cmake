# The library's tests built for Windows (scripts/build-windows.sh) and run
# under Wine by scripts/test-stages/50-windows.sh, which starts their peers
# natively: hl20-peer-host and hlc20-sim. Each program sits beside
# HL20DLL.dll and needs nothing else.
add_subdirectory(peers)

# Through the exported functions only, as the program uses the library:
# the conformance suite, the fault table, the link-state rules of the
# exports, what only Windows has, and hlc20-sim.
add_executable(HL20DLL_tests
  conformance_test.cpp faults_test.cpp exports_test.cpp framing_link.h
  windows_serial_test.cpp windows_sim_test.cpp
  windows_port_holder.h windows_test_main.cpp)
target_link_libraries(HL20DLL_tests PRIVATE HL20DLL hl20_test_peers GTest::gtest)
hlc_warnings(HL20DLL_tests)

# The framing, the line settings and the link state on their own.
add_executable(hl20_link_tests frames_test.cpp serial_settings_test.cpp link_state_test.cpp)
target_link_libraries(hl20_link_tests PRIVATE hl20_link hl20_test_peers GTest::gtest_main)
hlc_warnings(hl20_link_tests)

# The header compiles as C and a C program can call every export.
add_executable(hl20dll_c_api_test hl20dll_c_api_test.c)
target_link_libraries(hl20dll_c_api_test PRIVATE HL20DLL)
target_compile_options(hl20dll_c_api_test PRIVATE -Wall -Wextra -pedantic -Werror)
set_target_properties(hl20dll_c_api_test PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)

# The DLL exports the 17 functions of the header, by their plain names, and
# nothing else (run natively: ctest -R hl20dll_exports).
add_test(NAME hl20dll_exports
  COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:HL20DLL>
          -DHEADER=${PROJECT_SOURCE_DIR}/modbus_link/include/hl20dll.h
          -DOBJDUMP=${CMAKE_OBJDUMP}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/check_exports.cmake)
set_tests_properties(hl20dll_exports PROPERTIES LABELS modbus_link TIMEOUT 60)
