# The known-answer vectors the tests read, kept with the tests.
set(BOOTSTRAPPER_VECTORS_DIR "${PROJECT_SOURCE_DIR}/tests/vectors")

# bs_add_test(name [SYSTEM_FOLDERS] SOURCES ... LIBS ...): one GoogleTest executable registered
# with CTest. On Windows the program finds the known folders where the scratch environment points
# them (tests/support's lookup), unless SYSTEM_FOLDERS asks for the system's own lookup.
function(bs_add_test name)
  if(NOT BOOTSTRAPPER_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "SYSTEM_FOLDERS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(TARGET bs_test_known_folders AND NOT T_SYSTEM_FOLDERS)
    target_link_libraries(${name} PRIVATE bs_test_known_folders)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} bs::test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    BOOTSTRAPPER_VECTORS_DIR="${BOOTSTRAPPER_HOST_ROOT}${BOOTSTRAPPER_VECTORS_DIR}"
    BOOTSTRAPPER_SOURCE_DIR="${BOOTSTRAPPER_HOST_ROOT}${PROJECT_SOURCE_DIR}")
  if(CMAKE_CROSSCOMPILING)
    # The program cannot list its cases at build time here: it runs whole, through the emulator.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
  endif()
endfunction()

# bs_add_fuzzer(name SOURCES ... LIBS ...): one libFuzzer executable (BOOTSTRAPPER_FUZZ builds only).
function(bs_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
