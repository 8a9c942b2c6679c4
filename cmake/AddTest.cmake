# The known-answer vectors the tests read, kept with the tests.
set(BOOTSTRAPPER_VECTORS_DIR "${PROJECT_SOURCE_DIR}/tests/vectors")

# bs_add_test(name SOURCES ... LIBS ...): one GoogleTest executable registered with CTest.
function(bs_add_test name)
  if(NOT BOOTSTRAPPER_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    BOOTSTRAPPER_VECTORS_DIR="${BOOTSTRAPPER_VECTORS_DIR}"
    BOOTSTRAPPER_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

# bs_add_fuzzer(name SOURCES ... LIBS ...): one libFuzzer executable (BOOTSTRAPPER_FUZZ builds only).
function(bs_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
