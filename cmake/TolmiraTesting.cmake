# tolmira_test(NAME SOURCES file... [LIBS lib...] [ENV VAR=value...] [LABELS label...])
# Builds one GoogleTest program and registers each of its tests with CTest.
include(GoogleTest)

set(TOLMIRA_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/testing/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "TOLMIRA_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "TOLMIRA_BINARY_DIR=${CMAKE_BINARY_DIR}")

function(tolmira_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  if(TARGET tolmira_testing)
    target_link_libraries(${name} PRIVATE tolmira_testing)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${TOLMIRA_TEST_ENV};${T_ENV}" LABELS "${T_LABELS}" TIMEOUT 300)
endfunction()
